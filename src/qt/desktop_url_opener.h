#pragma once

#include "platform/url_opener.h"

namespace tolva::qt {

// Opens addresses with the desktop's handler for their scheme (QDesktopServices: xdg-open, or the
// desktop portal). Only addresses that parse are passed on.
class DesktopUrlOpener final : public platform::UrlOpener {
public:
    bool open(std::string_view address) override;
};

}  // namespace tolva::qt
