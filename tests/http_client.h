// A small HTTP/1.1 client for end-to-end tests, talking to a local address
// (127.0.0.1 unless told), from a local address of its own when told (a
// poster at 127.0.0.2). One Client keeps one connection open across
// requests (keep-alive).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorel::testing {

struct HttpReply {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;
  std::string Header(const std::string& lower_name) const;
};

class HttpClient {
 public:
  // `from` empty: the address the system picks.
  explicit HttpClient(unsigned short port, const std::string& address = "127.0.0.1",
                      const std::string& from = "");
  ~HttpClient();
  // `headers` as "Name: value" lines; a body with a form content type by default.
  HttpReply Get(const std::string& target, const std::vector<std::string>& headers = {});
  HttpReply Post(const std::string& target, const std::string& form_body,
                 const std::vector<std::string>& headers = {});
  HttpReply Send(const std::string& method, const std::string& target, const std::string& body,
                 const std::vector<std::string>& headers);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Percent-encodes a form value or query value (UTF-8 bytes).
std::string FormEncode(const std::string& text);
// A form body of these fields, "name=value" pairs joined by "&".
std::string Form(const std::map<std::string, std::string>& fields);

}  // namespace vorel::testing
