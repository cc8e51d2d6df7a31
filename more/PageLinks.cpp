/*
 * Builds the signed addresses by passing one HiRequest through the table: the shared parameters
 * and the user are set once, then each row puts in its method and path and signs again.
 */
#include "more/PageLinks.h"

#include "net/HiRequest.h"

namespace tavemo {

const std::vector<PageLink>& pageLinks() {
  static const std::vector<PageLink> table = {
      {"feedback", "tavemo.page.feedback", "/kx/feedback"},
      {"about", "tavemo.page.about", "/kx/about2"},
      {"weibo", "tavemo.page.weibo", "/kx/weibo"},
      {"links", "tavemo.page.friendlink", "/kx/friendlink"},
  };
  return table;
}

std::map<std::string, std::string> makePageLinks(const PageLinkUser& user, const Settings& settings) {
  HiRequest request(settings);
  request.setParameterForKey("email", user.email);
  // An empty string, unlike an absent value, keeps the entry, so "password=" is packed.
  request.setParameterForKey("password", std::string());
  // With either one missing, both keep their default "0" and the request is signed without user
  // fields.
  if (!user.uid.empty() && !user.usecret.empty()) {
    request.setUid(user.uid);
    request.setUsecret(user.usecret);
  }
  std::map<std::string, std::string> urls;
  // One request, rebuilt for each page: the parameters are the same for all four.
  for (const PageLink& link : pageLinks()) {
    request.setMethod(link.method);
    request.setRequestUrl(settings.mobileHost + link.path);
    request.makeURL();
    urls[link.key] = request.url();
  }
  return urls;
}

}  // namespace tavemo
