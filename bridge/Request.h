// The messages of the browser extension to KestrixBridge.exe, and their
// decoder. This is the whole protocol; the extension codes against it.
//
// Each message is one frame (bridge/Framing.h) holding a UTF-8 JSON object:
//
//   {"op":"check","id":1,"page":"<the frame's URL>","markup":"<the element's outerHTML>"}
//   {"op":"hide","id":2}
//   {"op":"addTasks","id":3,"page":"<referring page>",
//    "links":[{"url":"http://site/a.zip","comment":"link text"}, ...],"commit":false}
//   {"op":"status","id":4}
//
// - "op" names the operation: check → CheckElement(page, markup), hide →
//   HideFloatBar(), addTasks → AddTasks with a task list of page and links,
//   committed when "commit" is true; status → nothing of the component: what
//   KestrixBridge.exe --check finds, as JSON (below).
// - "id" may be left out; when given it is an integer from 0 to 2^53 - 1
//   (kRequestIdLimit, what JavaScript holds exactly) and the answer carries it.
// - page, markup, url and comment are strings; page and markup must not be
//   empty nor hold U+0000; links is an array (it may be empty) of objects
//   with both strings; commit is true or false. Fields not named here are ignored.
//
// Every message gets exactly one answer, in the order the messages came, and
// the host goes on serving after any error but a truncated message (the
// input ended inside it: answered, then the host ends):
//
//   {"id":1,"ok":true}
//   {"id":3,"ok":true,"queued":2,"leftOut":1}
//   {"id":null,"ok":false,"error":"message is not JSON"}
//
//   {"id":4,"ok":true,"ready":false,"findings":[
//     {"name":"host.firefox","ok":true,"text":"...","fix":""},
//     {"name":"install","ok":false,"text":"...","fix":"install the Kestrix download manager"}, ...]}
//
// "id" is null when the message gave none or none that could be read.
// status: "ready" is true exactly when every finding's "ok" is; "findings"
// come in this order, each name once, and a name not listed here may be
// added later (ignore it). "text" says what was found (paths included, cut to
// fit the answer's 64 KiB), "fix" what to do, "" when ok:
//   host.firefox, host.chrome, host.chromium, host.edge, host.brave, host.opera
//                      the browser's registry key names a manifest that exists, is
//                      for this host, points to this program and admits our extension
//                      (host.chrome is Vivaldi's too: it reads Chrome's key)
//   library.component  KestrixComponent.dll beside the program, loadable
//   library.xpcom      KestrixXpcom.dll beside the program, loadable
//   component          the component created (status: the one serving this session)
//   install            the download manager's install directory found, Kestrix.exe in it
//   settings           its float bar settings read (UserConfig.ini: Show, Delay)
//   siteRules          the site rules file found and read (text: rules and lint findings)
//   agent              "KestrixAgent.Agent" registered and creatable
// The extension tells "download manager not found" by install (or agent) not
// ok; "host not registered" it learns from the browser, which then cannot start
// the host at all.
// addTasks: "queued" links went into the list handed to AddTasks; "leftOut"
// links were left out because a task list cannot carry them exactly as
// given: an empty URL, or a URL or comment that cannot be converted to the
// system code page or, converted, holds "#@$@#" or U+0000, ends in "#@$@",
// or is over 1023 bytes. With nothing queued AddTasks is not called. The
// component itself answers nothing: "ok" says the call was made, not what
// the download manager did with it.
//
// Errors ("error" says what was wrong; i is a link's index from 0):
//   message of N bytes is over the limit of 16777216 bytes
//   input ended inside a message
//   message is not UTF-8 | message is not JSON | message is not a JSON object
//   message is nested too deeply                  (more than 64 levels, anywhere)
//   id is not an integer from 0 to 9007199254740991
//   op is missing | op is not a string | unknown op
//   page is missing | page is not a string | page is empty | page holds U+0000
//   markup is missing | markup is not a string | markup is empty | markup holds U+0000
//   links is missing | links is not an array | links[i] is not an object
//   links[i].url is missing | links[i].url is not a string     (and so for comment)
//   commit is missing | commit is not true or false
//   page cannot be converted | markup cannot be converted
//   page holds "#@$@#" | page ends in "#@$@" | page is over 1023 bytes in the system code page
//   task list does not survive the system code page
//   component not loaded: <why>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kRequestIdLimit = (uint64_t(1) << 53) - 1;
// The messages nest three deep (object, links, link). A message nested deeper
// than this is refused: one of nothing but brackets holds no more state.
constexpr int kMessageDepthLimit = 64;

enum class Operation { kCheck, kHide, kAddTasks, kStatus };

struct RequestId {
  bool present = false;
  uint64_t value = 0;
};

struct RequestLink {
  std::string url;  // UTF-8, as the message gave them
  std::string comment;
};

struct Request {
  Operation operation = Operation::kHide;
  std::string page;                // check, addTasks
  std::string markup;              // check
  std::vector<RequestLink> links;  // addTasks
  bool commit = false;             // addTasks
};

struct DecodedRequest {
  RequestId id;
  std::string error;  // empty: request holds the message
  Request request;
};

// Reads one message. Never fails other than by saying so in error.
DecodedRequest DecodeRequest(const std::string& payload);
