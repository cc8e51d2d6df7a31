#pragma once
// The default style of every web page (what a browser applies before the page's own sheets).

namespace platform::render {

const char* htmlMasterStyleSheet();

}  // namespace platform::render
