// The Request object of one page: the decoded query string, form and
// cookies of the request and its server variables, looked up without regard
// to case. A missing item
// reads as the empty value; a repeated name reads as its first value.
// Made by the request handler; used on the request's thread.
#pragma once

#include <vector>

#include "http/host_object.h"
#include "http/request_decoding.h"

namespace vorel::http {

class PageRequest final : public HostObject<IRequest> {
 public:
  PageRequest(NameValues query, NameValues form, std::vector<RequestCookie> cookies,
              NameValues server_variables = {});

  Value QueryString(std::string_view name) override;
  Value Form(std::string_view name) override;
  Value Cookies(std::string_view name, std::string_view key) override;
  Value ServerVariables(std::string_view name) override;

 private:
  // Constant after construction.
  const NameValues query_;
  const NameValues form_;
  const std::vector<RequestCookie> cookies_;
  const NameValues server_variables_;
};

}  // namespace vorel::http
