/*
 * Maps each method name to its handler and to the rules a request for it must meet. The rows are
 * compile-time constants, checked by a static_assert and read through findMethod, which hands out
 * a pointer to the matching row. Nothing here calls a handler or applies a rule; that is left to
 * whoever holds the row.
 */
#include "server/methods/MethodTable.h"

#include "server/methods/MethodHandlers.h"

namespace tavemo::server {

namespace {

// Answers from the content read at start (RequestContext::content).
constexpr bool kNeedsContent = true;

using enum Repeat;

// A row that omits the last column gets needsContent = false from the struct's default. The food
// and scene handlers omit it because they load their catalogs through contentDir. Names must be
// unique, since a second row with the same name would never be found.
constexpr MethodEntry kMethods[] = {
    // name                          cacheable  user   repeat        handler               content
    {"tavemo.device.register",       false,     false, FirstAnswer,  handleDeviceRegister},
    {"tavemo.kx.vercom",             false,     false, Answered,     handleVersionCheck},
    {"tavemo.kx.login",              false,     false, Refused,      handleLogin},
    {"tavemo.kx.register",           false,     false, Refused,      handleRegister},
    {"tavemo.kx.mydata",             false,     true,  Answered,     handleMyData},
    {"tavemo.user.iforget",          false,     false, Refused,      handleIForget},
    {"tavemo.user.changePassword",   false,     true,  Refused,      handleChangePassword},
    {"tavemo.user.changeEmail",      false,     true,  Refused,      handleChangeEmail},
    {"tavemo.user.signOutEverywhere", false,    true,  Refused,      handleSignOutEverywhere},
    {"tavemo.user.delete",           false,     true,  Refused,      handleDeleteAccount},
    {"tavemo.userinfo.upload",       false,     true,  FirstAnswer,  handleUpload},
    {"tavemo.data.getYijiBoard",     true,      false, Answered,     handleYijiBoard,      kNeedsContent},
    {"tavemo.geo.reverseGeocode",    true,      false, Answered,     handleReverseGeocode, kNeedsContent},
    {"tavemo.food.getAdvices",       true,      false, Answered,     handleFoodAdvices},
    {"tavemo.food.moreAdvices",      true,      false, Answered,     handleMoreFoodAdvices},
    {"tavemo.foodsearch.getbyword",  false,     false, Answered,     handleFoodSearch},
    {"tavemo.recipe.get",            true,      false, Answered,     handleRecipes},
    {"tavemo.scene.list",            true,      false, Answered,     handleSceneList},
    {"tavemo.scene.get",             true,      false, Answered,     handleSceneGet},
    {"tavemo.scene.favorite",        false,     false, FirstAnswer,  handleSceneFavorite},
};

// The day-stable form is for reads only: it is never refused or answered from a record.
constexpr bool cacheableOnlyForReads() {
  for (const auto& entry : kMethods)
    if (entry.acceptsCacheable && entry.repeat != Repeat::Answered) return false;
  return true;
}
// Breaks the build when a row contradicts the rule: setting cacheable to true for
// "tavemo.scene.favorite", whose repeat is FirstAnswer, would not compile.
static_assert(cacheableOnlyForReads());

}  // namespace

// Compares the whole name, case included. The pointer refers to the static table, so it stays
// valid for the program's life and must not be freed.
const MethodEntry* findMethod(const std::string& name) {
  for (const auto& entry : kMethods)
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace tavemo::server
