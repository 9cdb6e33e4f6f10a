/*
 * Hands an address to the desktop only after both the shared syntax check and Qt's strict URL
 * parser accept it; otherwise it answers false.
 */
#include "qt/desktop_url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace tolva::qt {

bool DesktopUrlOpener::open(std::string_view address) {
    if (!parses(address)) return false;
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace tolva::qt
