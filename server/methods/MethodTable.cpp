#include "server/methods/MethodTable.h"

#include "server/methods/MethodHandlers.h"

namespace tavemo::server {

namespace {

// Answers from the content read at start (RequestContext::content).
constexpr bool kNeedsContent = true;

constexpr MethodEntry kMethods[] = {
    // name                          cacheable  user   handler               content
    {"tavemo.device.register",       false,     false, handleDeviceRegister},
    {"tavemo.kx.vercom",             false,     false, handleVersionCheck},
    {"tavemo.kx.login",              false,     false, handleLogin},
    {"tavemo.kx.register",           false,     false, handleRegister},
    {"tavemo.kx.mydata",             false,     true,  handleMyData},
    {"tavemo.user.iforget",          false,     false, handleIForget},
    {"tavemo.user.changePassword",   false,     true,  handleChangePassword},
    {"tavemo.user.changeEmail",      false,     true,  handleChangeEmail},
    {"tavemo.user.signOutEverywhere", false,    true,  handleSignOutEverywhere},
    {"tavemo.user.delete",           false,     true,  handleDeleteAccount},
    {"tavemo.userinfo.upload",       false,     true,  handleUpload},
    {"tavemo.data.getYijiBoard",     true,      false, handleYijiBoard,      kNeedsContent},
    {"tavemo.geo.reverseGeocode",    true,      false, handleReverseGeocode, kNeedsContent},
    {"tavemo.food.getAdvices",       true,      false, handleFoodAdvices},
    {"tavemo.food.moreAdvices",      true,      false, handleMoreFoodAdvices},
    {"tavemo.foodsearch.getbyword",  false,     false, handleFoodSearch},
    {"tavemo.recipe.get",            true,      false, handleRecipes},
    {"tavemo.scene.list",            true,      false, handleSceneList},
    {"tavemo.scene.get",             true,      false, handleSceneGet},
    {"tavemo.scene.favorite",        false,     false, handleSceneFavorite},
};

}  // namespace

const MethodEntry* findMethod(const std::string& name) {
  for (const auto& entry : kMethods)
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace tavemo::server
