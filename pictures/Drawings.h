#pragma once
// Drawing functions of the generated pictures, grouped by the screens that use them.

#include "pictures/Picture.h"

namespace tavemo::pictures {

// Navigation bars and their buttons.
enum class NavIcon { Back, More, Family, Close, Submit };
void drawHeader(Canvas& c, Size s);
void drawSceneHeader(Canvas& c, Size s);
void drawNavButton(Canvas& c, Size s, NavIcon icon, bool active);
void drawNavButtonBackground(Canvas& c, Size s, bool active);
void drawPlainButtonBackground(Canvas& c, Size s, bool active);
void drawLightGrayBackground(Canvas& c, Size s);

// The account screens: the reset link and the registration footer with its agreement link.
void drawIForgetLink(Canvas& c, Size s);
void drawRegisterFooter(Canvas& c, Size s);
void drawRegisterFooterLink(Canvas& c, Size s);
// Symbols inside a scene page's rows.
void drawSceneSeparator(Canvas& c, Size s);
void drawSceneEndMark(Canvas& c, Size s);
// The scene shelf: row header band and ground, the shadow under the board, the badges, the
// frame over a cover and the cover's placeholder.
void drawShelfSectionHeader(Canvas& c, Size s);
void drawShelfRowBackground(Canvas& c, Size s);
void drawShadowDown(Canvas& c, Size s);
void drawSceneUnreadFlag(Canvas& c, Size s);
void drawSceneUnloadedFlag(Canvas& c, Size s);
void drawSceneButton(Canvas& c, Size s, bool active);
void drawSceneCoverPlaceholder(Canvas& c, Size s);
void drawSceneHeaderBand(Canvas& c, Size s);
void drawSceneHeaderShadow(Canvas& c, Size s);
void drawScenePageBackground(Canvas& c, Size s);
void drawSceneHeaderBorder(Canvas& c, Size s);
void drawSceneHeaderFooter(Canvas& c, Size s, bool light);
void drawCatalogueCell(Canvas& c, Size s, bool first, bool active);
void drawSceneListHeader(Canvas& c, Size s);
void drawSceneStart(Canvas& c, Size s);
void drawSceneVote(Canvas& c, Size s, bool voted);
void drawSceneAddTodo(Canvas& c, Size s);
void drawSceneTourHeader(Canvas& c, Size s);
void drawSceneTourLeaf(Canvas& c, Size s);

// The launch picture.
void drawSplash(Canvas& c, Size s);

// The welcome tour and its buttons.
void drawTourPage(Canvas& c, Size s, int page);
enum class WelcomeButton { Login, Register, IKnow };
void drawWelcomeButton(Canvas& c, Size s, WelcomeButton button, bool active);

// The constitution test and its result screen.
void drawTestTitle(Canvas& c, Size s);
void drawTestHeaderBackground(Canvas& c, Size s);
void drawTestExitButton(Canvas& c, Size s);
void drawSubmitTestButton(Canvas& c, Size s, bool active);
void drawTestClosedRowBackground(Canvas& c, Size s);
void drawBottomLine(Canvas& c, Size s);
void drawTestResultTitle(Canvas& c, Size s);
void drawSectionHeaderBackground(Canvas& c, Size s);
void drawTizhiTestTip(Canvas& c, Size s);
// Type index 0 … 8 for A … I.
void drawTizhiTag(Canvas& c, Size s, int type);
// Picture `number` (from 1) of the result strip for a type index and gender code.
void drawTizhiStripPicture(Canvas& c, Size s, int type, int gender, int number);
template <int Type, int Gender, int Number>
void drawTizhiStrip(Canvas& c, Size s) {
  drawTizhiStripPicture(c, s, Type, Gender, Number);
}

// The More menu: its three icons and the footer.
void drawReviewIcon(Canvas& c, Size s);
void drawShareIcon(Canvas& c, Size s);
void drawFeedbackIcon(Canvas& c, Size s);
void drawPoweredBy(Canvas& c, Size s);

// The shopping list: tick boxes, the toolbar's mark-all picture, the guide over an empty
// list, the add screen's background and the main screen's shortcut to the list.
void drawTodoBox(Canvas& c, Size s, bool checked);
void drawTodoHistoryChecked(Canvas& c, Size s);
void drawCheckAll(Canvas& c, Size s);
void drawShoppingCartReadme(Canvas& c, Size s);
void drawContentBackground(Canvas& c, Size s);
void drawShoppingCartEntry(Canvas& c, Size s, bool active);

}  // namespace tavemo::pictures

namespace tavemo::pictures {

// Flat weather icons built from parts: the sky behind, the cover of cloud, what falls, the air.
enum class WeatherSky { Neutral, Day, HotDay, Night };
enum class WeatherCover { None, Clear, Partly, Mostly, Overcast };
enum class WeatherFall { None, LightRain, Rain, HeavyRain, IcyRain, HeavyIcyRain, LightSnow, Snow, HeavySnow,
                         SnowRain, Hail, Storm, Lightning };
enum class WeatherAir { None, Fog, Haze, Dust, Smoke, Wind, Frigid, Tornado };
struct WeatherIcon {
  WeatherSky sky;
  WeatherCover cover;
  WeatherFall fall;
  WeatherAir air;
};
void drawWeatherIcon(Canvas& c, Size s, WeatherIcon icon);
template <WeatherSky Sky, WeatherCover Cover, WeatherFall Fall, WeatherAir Air>
void drawWeather(Canvas& c, Size s) {
  drawWeatherIcon(c, s, {Sky, Cover, Fall, Air});
}

// The board strip and its detail: the weather separator, the built-in background, the
// member's "needs a city" badge, and the detail's stretchable row and section grounds.
void drawBoardSeparator(Canvas& c, Size s);
void drawBoardBackground(Canvas& c, Size s);
void drawSetupWeatherInfo(Canvas& c, Size s);
void drawDetailRowBorder(Canvas& c, Size s, bool active);
void drawDetailSectionGround(Canvas& c, Size s);

// The family screens: the add row's plus, the type dots, the detail page's action icons.
enum class FamilyIcon { Disease, Profile, Retest };
void drawAddIcon(Canvas& c, Size s, bool active);
// Type index 0 … 8 for A … I, 9 for untested; -1 the highlighted dot.
void drawTypePoint(Canvas& c, Size s, int type);
void drawFamilyIcon(Canvas& c, Size s, FamilyIcon icon, bool active);
template <int Type>
void drawTypePointOf(Canvas& c, Size s) {
  drawTypePoint(c, s, Type);
}
template <FamilyIcon Icon, bool Active>
void drawFamilyIconOf(Canvas& c, Size s) {
  drawFamilyIcon(c, s, Icon, Active);
}


// The food screens: section flags and tags by advice colour (1 … 4), row grounds, the people picker's
// tick box, arrow and test guide, and the header bands (0 is the plain one, 1 … 4 the categories).
void drawFoodFlag(Canvas& c, Size s, int color);
void drawFoodTag(Canvas& c, Size s, int color);
void drawFoodRow(Canvas& c, Size s, bool first, bool active);
void drawGrayRowBorder(Canvas& c, Size s);
void drawArrowDown(Canvas& c, Size s);
void drawPickerCheckBox(Canvas& c, Size s, bool checked);
void drawDoTestTips(Canvas& c, Size s);
void drawFoodHeader(Canvas& c, Size s, int category);
}  // namespace tavemo::pictures
