#pragma once
// The signed addresses of the maker's four mobile web pages (feedback, about, microblog,
// friendly links): each a request of its own method, signed like every server call, so that
// the page knows who opened it.
//
// The e-mail account travels as "email"; "password" travels empty, because an access secret
// in an address ends up in histories and server logs, and the signature made with it
// already proves the user. A signed-in user's id and secret enter the signature.

#include <map>
#include <string>
#include <vector>

#include "net/Settings.h"

namespace tavemo {

struct PageLink {
  const char* key;     // the key of `urls`
  const char* method;  // the request method
  const char* path;    // on the mobile web page host
};

// In the menu's order: "feedback", "about", "weibo", "links".
const std::vector<PageLink>& pageLinks();

// Who the pages are for; an empty uid (or secret) is no signed-in user.
struct PageLinkUser {
  std::string email;
  std::string uid;
  std::string usecret;
};

// Link key → one-time signed address, built now with `settings`.
std::map<std::string, std::string> makePageLinks(const PageLinkUser& user, const Settings& settings);

}  // namespace tavemo
