#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "app/shell/menu.h"

class QMenu;
class QSystemTrayIcon;

namespace tolva::qt {

// The look of the status icon.
enum class TrayLook {
    live,        // the monitor runs: a check mark
    notReady,    // it cannot run: an orange "i"
    imeBlocked,  // it runs, but an input method is current: two bars
};

// The SVG drawn for a look, as a resource path.
QString trayIconPath(TrayLook look);

// The status icon in the desktop's tray (StatusNotifierItem or XEmbed, as Qt finds one). A click
// calls `activated`; its menu is built afresh by `buildMenu` each time it is about to open, and a
// chosen item goes to `choose`.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> activated;
        std::function<app::Menu()> buildMenu;
        std::function<void(const app::MenuItem&)> choose;
    };

    explicit TrayIcon(Callbacks callbacks, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray to show the icon in.
    static bool isAvailable();

    void setLook(TrayLook look, const QString& toolTip);
    void show();
    void hide();
    bool isVisible() const;
    TrayLook look() const { return look_; }
    // Where the icon is on the screen; empty when unknown.
    QRect geometry() const;
    QMenu* menu() const { return menu_.get(); }

private:
    void rebuildMenu();

    Callbacks callbacks_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
    TrayLook look_ = TrayLook::notReady;
    bool lookSet_ = false;
};

}  // namespace tolva::qt
