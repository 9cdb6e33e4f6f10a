/*
 * Carries out the shell's requests on windows it creates when first needed, and sends what the
 * user does back through actions_. The handlers read actions_ when they fire, but the panel and
 * the settings window receive the model when they are created, so actions_ must be set by then.
 * Hiding a window keeps it for its next showing, whereas removing the tray icon gives it up and a
 * later request makes a new one. Each alert gets a message box of its own.
 */
#include "qt/qt_shell_view.h"

#include <QMessageBox>

#include "qt/exclusion_editor_window.h"
#include "qt/onboarding_window.h"
#include "qt/settings_window.h"
#include "qt/status_panel_window.h"
#include "qt/tray_icon.h"

namespace tolva::qt {

namespace {

// `live` is tested first, so imeBlocked has no effect on the look while the state is not live.
TrayLook trayLook(const app::StatusIconState& state) {
    if (!state.live) return TrayLook::notReady;
    return state.imeBlocked ? TrayLook::imeBlocked : TrayLook::live;
}

QString toolTip(const app::StatusIconState& state) {
    QString text = QString::fromStdString(state.tooltip);
    // A tooltip of "Tolva" with the badge "2" becomes "Tolva (2)".
    if (state.badge) text += QStringLiteral(" (") + QString::fromStdString(*state.badge) + QLatin1Char(')');
    return text;
}

// A window that is already open may lie behind others, where show() alone changes nothing; raising
// and activating bring it to the user. Onboarding does not come through here because it must not
// take the focus.
void bringUp(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

QtShellView::QtShellView() = default;

QtShellView::QtShellView(app::ShellActions& actions) : actions_(&actions) {}

QtShellView::~QtShellView() = default;

bool QtShellView::showStatusIcon(const app::StatusIconState& state) {
    if (!tray_) {
        // On failure tray_ stays null, so a later call checks for a tray again.
        if (!TrayIcon::isAvailable()) return false;
        tray_ = std::make_unique<TrayIcon>(TrayIcon::Callbacks{
            [this] { actions_->statusIconActivated(); },
            [this] { return actions_->statusMenu(); },
            [this](const app::MenuItem& item) { actions_->perform(item); },
        });
    }
    tray_->setLook(trayLook(state), toolTip(state));
    if (!tray_->isVisible()) tray_->show();
    return true;
}

void QtShellView::removeStatusIcon() {
    if (!tray_) return;
    tray_->hide();
    // The caller may be the icon's own menu ("結束 Tolva"): the icon goes once its signal returned.
    tray_.release()->deleteLater();
}

void QtShellView::showStatusPanel(app::PanelPlacement placement) {
    if (!panel_) {
        panel_ = std::make_unique<StatusPanelWindow>(
            actions_->model(),
            [this](app::ShellCommand command, bool on, double seconds) { actions_->perform(command, on, seconds); });
        connect(panel_.get(), &StatusPanelWindow::closeRequested, this, [this] { actions_->statusPanelClosed(); });
    }
    panel_->rebuildContent();
    const QRect anchor = tray_ ? tray_->geometry() : QRect();
    // Needs both the request and a usable rectangle: with no tray icon, or one that reports an
    // empty geometry, the panel takes the preview position.
    if (placement == app::PanelPlacement::nearStatusIcon && anchor.isValid() && !anchor.isEmpty()) {
        panel_->placeUnder(anchor);
    } else {
        panel_->placeForPreview();
    }
    bringUp(*panel_);
}

void QtShellView::hideStatusPanel() {
    if (panel_) panel_->hide();
}

void QtShellView::showOnboarding(const app::OnboardingContent& content) {
    if (!onboarding_) {
        onboarding_ = std::make_unique<OnboardingWindow>(
            [this](app::OnboardingAction action) { actions_->onboardingChosen(action); });
    }
    onboarding_->setContent(content);
    onboarding_->present();
}

void QtShellView::hideOnboarding() {
    if (onboarding_) onboarding_->hide();
}

void QtShellView::showSettingsWindow() {
    if (!settings_) {
        settings_ = std::make_unique<SettingsWindow>(
            actions_->model(),
            [this](app::ShellCommand command, bool on, double seconds) { actions_->perform(command, on, seconds); });
    }
    bringUp(*settings_);
}

void QtShellView::showExclusionEditor(app::ExclusionEditor& editor) {
    if (!exclusions_) {
        exclusions_ = std::make_unique<ExclusionEditorWindow>([this] { actions_->exclusionEditorClosed(); });
    }
    // Done on each showing, since the kept window may have been bound to a different editor
    // before.
    exclusions_->bind(editor);
    exclusions_->present();
}

void QtShellView::hideExclusionEditor() {
    if (exclusions_) exclusions_->hide();
}

void QtShellView::showAlert(const app::Alert& alert, std::function<void()> afterDismiss) {
    // Modal to the whole application, but without a nested event loop: the shell's caller returns
    // first, and `afterDismiss` runs when the user has closed the box.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tolva"),
                                QString::fromStdString(alert.messageText), QMessageBox::Ok);
    box->setInformativeText(QString::fromStdString(alert.informativeText));
    box->setWindowModality(Qt::ApplicationModal);
    // The box has no parent and no pointer to it is kept, so closing it has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, box, [afterDismiss = std::move(afterDismiss)] {
        // Calling an empty std::function would throw, so an alert without a follow-up is let
        // through here.
        if (afterDismiss) afterDismiss();
    });
    box->open();
}

}  // namespace tolva::qt
