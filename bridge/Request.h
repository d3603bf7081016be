// The messages of the browser extension to KestrixBridge.exe, and their
// decoder. This is the whole protocol; the extension codes against it.
//
// Each message is one frame (bridge/Framing.h) holding a UTF-8 JSON object:
//
//   {"op":"check","id":1,"page":"<the frame's URL>","markup":"<the element's outerHTML>"}
//   {"op":"hide","id":2}
//   {"op":"addTasks","id":3,"page":"<referring page>",
//    "links":[{"url":"http://site/a.zip","comment":"link text"}, ...],"commit":false}
//   {"op":"offer","id":4,"page":"<the frame's URL>","url":"<a link>","text":"<its text>"}
//   {"op":"status","id":5}
//
// - "op" names the operation: check → CheckElement(page, markup), hide →
//   HideFloatBar(), addTasks → HandOffTasks with a task list of page and
//   links, committed when "commit" is true, offer → OfferLink(page, url,
//   text): the bar for that link, as for a media element under the pointer;
//   status → nothing of the component: what KestrixBridge.exe --check finds,
//   as JSON (below).
// - "id" may be left out; when given it is an integer from 0 to 2^53 - 1
//   (kRequestIdLimit, what JavaScript holds exactly) and the answer carries it.
// - page, markup, url, text and comment are strings; page, markup and an
//   offer's url must not be empty, and none of these nor text may hold
//   U+0000 (text may be empty); links is an array (it may be empty) of
//   objects with both strings, url and comment; commit is true or false.
//   Fields not named here are ignored. A check may carry "timing", a string
//   of the sender's own times for a benchmark: a bridge that keeps a timing
//   log (bridge/Timings.h) writes it there, and its answers then carry
//   "timing":true, so that the sender knows; any other bridge ignores it.
//
// Every message gets exactly one answer, in the order the messages came, and
// the host goes on serving after any error but a truncated message (the
// input ended inside it: answered, then the host ends):
//
//   {"id":1,"ok":true}
//   {"id":3,"ok":true,"queued":2,"leftOut":1,"handedOver":true}
//   {"id":null,"ok":false,"error":"message is not JSON"}
//
//   {"id":5,"ok":true,"ready":false,"findings":[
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
// check: the page becomes the referring page of the list that a click on the
// bar hands over, so it is held to addTasks' page rules (below): a page that
// cannot be converted to the system code page or, converted, holds "#@$@#",
// ends in "#@$@" or is over 1023 bytes is answered with its error, never
// reaches CheckElement, and takes away a bar offered before (as the
// component does for an element whose list would not fit). Otherwise a
// fragment holding "#@$@#" could add fields, and links, of the page's
// choosing to that list.
// addTasks: "queued" links went into the list handed to HandOffTasks;
// "leftOut" links were left out because a task list cannot carry them
// exactly as given: an empty URL, or a URL or comment that cannot be
// converted to the system code page or, converted, holds "#@$@#" or U+0000,
// ends in "#@$@", or is over 1023 bytes. "handedOver" is HandOffTasks'
// answer: true only when the download manager's agent queued every one of
// them and committed the batch; false when it is missing, refused a call, or
// nothing was queued (then HandOffTasks is not called). For the other
// operations the component answers nothing: "ok" says the call was made.
// An offer whose fields a task list cannot carry offers nothing and takes
// away a bar offered before, as a check of such an element does.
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
//   url is missing | url is not a string | url is empty | url holds U+0000      (offer)
//   text is missing | text is not a string | text holds U+0000                  (offer)
//   links is missing | links is not an array | links[i] is not an object
//   links[i].url is missing | links[i].url is not a string     (and so for comment)
//   commit is missing | commit is not true or false
//   page cannot be converted | markup cannot be converted          (check, addTasks: page)
//   url cannot be converted | text cannot be converted                          (offer)
//   page holds "#@$@#" | page ends in "#@$@" | page is over 1023 bytes in the system code page
//   task list does not survive the system code page
//   component not loaded: <why>     (lasting: every message of this run gets it)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t kRequestIdLimit = (uint64_t(1) << 53) - 1;
// The messages nest three deep (object, links, link). A message nested deeper
// than this is refused: one of nothing but brackets holds no more state.
constexpr int kMessageDepthLimit = 64;

enum class Operation { kCheck, kHide, kAddTasks, kOffer, kStatus };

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
  std::string page;                // check, addTasks, offer
  std::string markup;              // check
  std::vector<RequestLink> links;  // addTasks
  bool commit = false;             // addTasks
  std::string url;                 // offer
  std::string text;                // offer
  std::string timing;              // check, when given as a string
};

struct DecodedRequest {
  RequestId id;
  std::string error;  // empty: request holds the message
  Request request;
};

// Reads one message. Never fails other than by saying so in error.
DecodedRequest DecodeRequest(const std::string& payload);
