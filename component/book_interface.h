// The class's interfaces: "_book", dual, so its five methods are reachable
// both directly and by dispatch identifier, "_book2", which extends it
// with the feed and the health check and leaves "_book" as it always was,
// and "_book3", which extends "_book2" with the thread and search pages.
// The identifiers count the class's procedures in declaration order from
// 0x60030000; the two private ones (Makescript at +1, Writehead at +3) are
// not on the interface.
#pragma once

#include <array>
#include <string_view>

#include "component/identity.h"
#include "com/dispatch.h"

namespace vorel::component {

enum class BookMember : std::int32_t {
  kSavetodb = 0x60030000,
  kOnStartPage = 0x60030002,
  kBook = 0x60030004,
  kInto = 0x60030005,
  kOnEndPage = 0x60030006,
  kFeed = 0x60030007,
  kHealthz = 0x60030008,
  kThread = 0x60030009,
  kSearch = 0x6003000A,
  kOpensearch = 0x6003000B,
};

struct BookMemberName {
  std::string_view name;
  BookMember id;
};

// In interface order.
inline constexpr std::array<BookMemberName, 5> kBookMembers{{
    {"Savetodb", BookMember::kSavetodb},
    {"OnStartPage", BookMember::kOnStartPage},
    {"book", BookMember::kBook},
    {"into", BookMember::kInto},
    {"OnEndPage", BookMember::kOnEndPage},
}};

// In interface order, after those of "_book".
inline constexpr std::array<BookMemberName, 2> kBook2Members{{
    {"feed", BookMember::kFeed},
    {"healthz", BookMember::kHealthz},
}};

// In interface order, after those of "_book2".
inline constexpr std::array<BookMemberName, 3> kBook3Members{{
    {"thread", BookMember::kThread},
    {"search", BookMember::kSearch},
    {"opensearch", BookMember::kOpensearch},
}};

class IBook : public com::IDispatch {
 public:
  static constexpr com::Guid kIid = kIidBook;

  // Each answers kOk or kException with `excep` filled in (may be null).
  virtual com::HResult Savetodb(com::ExcepInfo* excep) = 0;
  // `passed` holds the page's scripting context, passed by reference.
  virtual com::HResult OnStartPage(com::Variant& passed, com::ExcepInfo* excep) = 0;
  virtual com::HResult book(com::ExcepInfo* excep) = 0;
  virtual com::HResult into(com::ExcepInfo* excep) = 0;
  virtual com::HResult OnEndPage(com::ExcepInfo* excep) = 0;

 protected:
  ~IBook() = default;
};

class IBook2 : public IBook {
 public:
  static constexpr com::Guid kIid = kIidBook2;

  // The page "/feed.atom": the board's newest entries as an Atom feed.
  virtual com::HResult feed(com::ExcepInfo* excep) = 0;
  // The page "/healthz": "ok" when the board's table can be read in time;
  // otherwise the page is unavailable (the host answers 503).
  virtual com::HResult healthz(com::ExcepInfo* excep) = 0;

 protected:
  ~IBook2() = default;
};

class IBook3 : public IBook2 {
 public:
  static constexpr com::Guid kIid = kIidBook3;

  // The page "/sortthread.asp?id=ID": the thread that holds entry ID.
  virtual com::HResult thread(com::ExcepInfo* excep) = 0;
  // The page "/sortsearch.asp?q=WORDS": the entries that hold the words.
  virtual com::HResult search(com::ExcepInfo* excep) = 0;
  // "/opensearch.xml": the search described for browsers.
  virtual com::HResult opensearch(com::ExcepInfo* excep) = 0;

 protected:
  ~IBook3() = default;
};

}  // namespace vorel::component
