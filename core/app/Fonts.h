#pragma once

namespace kirn::fonts {

// Maps the font families the windows and printouts ask for ("宋体", "黑体") to an installed CJK
// font, so that Chinese text never silently disappears from screens and printouts.
void installChineseFontSubstitutions();

} // namespace kirn::fonts
