// What end-to-end tests of several nodes post and how they wait on what
// they can't see at once: the entry form's fields for a save, and a bounded
// wait for a condition. Header-only; any thread.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <thread>

namespace vorel::testing {

// The entry form's fields (for Form in http_client.h): a poster `name`
// saving `message`, as a reply to `replyid` ("" for a new thread), from
// the board's own window when `windows` is not empty.
inline std::map<std::string, std::string> PostedEntry(const std::string& name,
                                                      const std::string& message,
                                                      const std::string& replyid = "",
                                                      const std::string& windows = "1") {
  return {{"Name", name},       {"E-Mail", name + "@x.tw"}, {"icq", ""},
          {"pro", "ASP"},       {"quest", "SQL"},           {"topic", "主題"},
          {"message", message}, {"replyid", replyid},       {"windows", windows}};
}

// The entry form's fields of a poster `name` (mail NAME@example.com)
// saving `topic` and `message`, as a reply to `replyid` ("" for a new
// thread), from the board's own window when `windows` is not empty.
inline std::map<std::string, std::string> EntryFields(const std::string& name,
                                                      const std::string& topic,
                                                      const std::string& message,
                                                      const std::string& replyid = "",
                                                      const std::string& windows = "") {
  return {{"Name", name},       {"E-Mail", name + "@example.com"}, {"icq", ""},
          {"pro", "ASP"},       {"quest", "SQL"},                  {"topic", topic},
          {"message", message}, {"replyid", replyid},              {"windows", windows}};
}

// Until `done` holds, or a minute has passed; whether it holds.
template <typename Condition>
bool WaitFor(Condition done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

}  // namespace vorel::testing
