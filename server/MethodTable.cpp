/*
 * Ties API method names to two flags and a handler, and finds an entry by an exact, case-sensitive
 * scan of the array. The array is constant and lasts as long as the program, so the returned
 * pointer may be kept and is never freed.
 */
#include "server/MethodTable.h"

#include "server/MethodHandlers.h"

namespace tavemo::server {

namespace {

// An entry may have a null handler, so the pointer must be tested before it is called.
const MethodEntry kMethods[] = {
    // name                          cacheable  user   handler
    {"tavemo.device.register",       false,     false, handleDeviceRegister},
    {"tavemo.kx.vercom",             false,     false, handleVersionCheck},
    {"tavemo.kx.login",              false,     false, handleLogin},
    {"tavemo.kx.register",           false,     false, handleRegister},
    {"tavemo.kx.mydata",             false,     true,  handleMyData},
    {"tavemo.user.iforget",          false,     false, handleIForget},
    {"tavemo.userinfo.upload",       false,     true,  handleUpload},
    {"tavemo.data.getYijiBoard",     true,      false, nullptr},
    {"tavemo.food.getAdvices",       true,      false, nullptr},
    {"tavemo.food.moreAdvices",      true,      false, nullptr},
    {"tavemo.foodsearch.getbyword",  false,     false, nullptr},
    {"tavemo.recipe.get",            true,      false, nullptr},
    {"tavemo.scene.list",            true,      false, nullptr},
    {"tavemo.scene.get",             true,      false, nullptr},
    {"tavemo.scene.favorite",        false,     false, nullptr},
};

}  // namespace

// Null means the name is not listed, which differs from a found entry whose handler is null.
const MethodEntry* findMethod(const std::string& name) {
  for (const auto& entry : kMethods)
    if (name == entry.name) return &entry;
  return nullptr;
}

}  // namespace tavemo::server
