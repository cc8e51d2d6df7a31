#pragma once
// Handlers of the request endpoint's methods, one file per area.

#include "server/methods/MethodTable.h"

namespace tavemo::server {

void handleDeviceRegister(const RequestContext& context, Json& packet);  // "tavemo.device.register"
void handleVersionCheck(const RequestContext& context, Json& packet);    // "tavemo.kx.vercom"
void handleLogin(const RequestContext& context, Json& packet);           // "tavemo.kx.login"
void handleRegister(const RequestContext& context, Json& packet);        // "tavemo.kx.register"
void handleMyData(const RequestContext& context, Json& packet);          // "tavemo.kx.mydata"
void handleIForget(const RequestContext& context, Json& packet);         // "tavemo.user.iforget"
void handleUpload(const RequestContext& context, Json& packet);          // "tavemo.userinfo.upload"
void handleYijiBoard(const RequestContext& context, Json& packet);       // "tavemo.data.getYijiBoard"
void handleReverseGeocode(const RequestContext& context, Json& packet);  // "tavemo.geo.reverseGeocode"

// The signed-in person's control of the account.
void handleChangePassword(const RequestContext& context, Json& packet);     // "tavemo.user.changePassword"
void handleChangeEmail(const RequestContext& context, Json& packet);        // "tavemo.user.changeEmail"
void handleSignOutEverywhere(const RequestContext& context, Json& packet);  // "tavemo.user.signOutEverywhere"
void handleDeleteAccount(const RequestContext& context, Json& packet);      // "tavemo.user.delete"

// Foods and recipes.
void handleFoodAdvices(const RequestContext& context, Json& packet);      // "tavemo.food.getAdvices"
void handleMoreFoodAdvices(const RequestContext& context, Json& packet);  // "tavemo.food.moreAdvices"
void handleFoodSearch(const RequestContext& context, Json& packet);       // "tavemo.foodsearch.getbyword"
void handleRecipes(const RequestContext& context, Json& packet);          // "tavemo.recipe.get"

// Guides.
void handleSceneList(const RequestContext& context, Json& packet);      // "tavemo.scene.list"
void handleSceneGet(const RequestContext& context, Json& packet);       // "tavemo.scene.get"
void handleSceneFavorite(const RequestContext& context, Json& packet);  // "tavemo.scene.favorite"

}  // namespace tavemo::server
