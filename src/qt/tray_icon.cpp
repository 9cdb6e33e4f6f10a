/*
 * Connects Qt's tray icon to the given callbacks, each of which may be empty. One QMenu serves for
 * the icon's whole life and only its entries are replaced. The icon and tooltip are set again only
 * when they differ from the current ones.
 */
#include "qt/tray_icon.h"

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include "qt/status_menu.h"

namespace tolva::qt {

QString trayIconPath(TrayLook look) {
    switch (look) {
        case TrayLook::live: return QStringLiteral(":/icons/tolva-live.svg");
        case TrayLook::imeBlocked: return QStringLiteral(":/icons/tolva-ime-blocked.svg");
        // Shares the return below, so a value outside the enum still yields an icon.
        case TrayLook::notReady: break;
    }
    return QStringLiteral(":/icons/tolva-not-ready.svg");
}

TrayIcon::TrayIcon(Callbacks callbacks, QObject* parent)
    : QObject(parent),
      callbacks_(std::move(callbacks)),
      menu_(std::make_unique<QMenu>()),
      icon_(new QSystemTrayIcon(this)) {
    icon_->setContextMenu(menu_.get());
    connect(menu_.get(), &QMenu::aboutToShow, this, &TrayIcon::rebuildMenu);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click counts; double clicks, middle clicks and menu requests arrive with
        // other reasons.
        if (reason == QSystemTrayIcon::Trigger && callbacks_.activated) callbacks_.activated();
    });
    // Gives the menu entries before it first opens, so buildMenu must already be callable during
    // construction.
    rebuildMenu();
    setLook(TrayLook::notReady, QStringLiteral("Tolva"));
}

// menu_ is destroyed before the QObject base deletes the icon, so the icon must let go of the menu
// first.
TrayIcon::~TrayIcon() { icon_->setContextMenu(nullptr); }

bool TrayIcon::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::setLook(TrayLook look, const QString& toolTip) {
    // look_ starts as notReady, so without lookSet_ the constructor's first call would count as no
    // change and leave the icon unset.
    if (!lookSet_ || look != look_) {
        icon_->setIcon(QIcon(trayIconPath(look)));
        look_ = look;
        lookSet_ = true;
    }
    if (icon_->toolTip() != toolTip) icon_->setToolTip(toolTip);
}

void TrayIcon::show() { icon_->show(); }

void TrayIcon::hide() { icon_->hide(); }

bool TrayIcon::isVisible() const { return icon_->isVisible(); }

QRect TrayIcon::geometry() const { return icon_->geometry(); }

void TrayIcon::rebuildMenu() {
    menu_->clear();
    if (!callbacks_.buildMenu) return;
    fillMenu(*menu_, callbacks_.buildMenu(), [this](const app::MenuItem& item) {
        if (callbacks_.choose) callbacks_.choose(item);
    });
}

}  // namespace tolva::qt
