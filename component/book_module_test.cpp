// The component as the host meets it: loaded from its module file on disk,
// made through the registry and its class factory, driven by dispatch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "component/identity.h"
#include "com/object_factory.h"
#include "com/registry.h"
#include "base/settings.h"
#include "pagehost/testing/fake_page.h"

namespace vorel {
namespace {

namespace fs = std::filesystem;
using com::ComPtr;
using com::DispId;
using com::HResult;
using com::IDispatch;
using com::Variant;

// The link /proc/self/exe names the running executable, so the path holds whatever directory the
// tests are started from.
fs::path ModuleFile() {
  // The module is built next to the test executable.
  return fs::read_symlink("/proc/self/exe").parent_path() / "libvorel_book.so";
}

// A file that can't be opened reads as an empty string, not as a failure.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test a registry file and a data folder of its own under the temporary directory, with
// the module loaded and registered there. The process id in the folder's name keeps test processes
// that run at the same time apart.
class BookModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorel-book-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // The registry file has to be named before RegisterServer below, or the registration would be
    // written somewhere other than this test's folder.
    settings::Set(com::registry::kRegistryFileSetting, (dir_ / "registry.ini").string());
    settings::Set("vorel.db.DataFolder", (dir_ / "data").string());
    // A fatal failure in SetUp makes gtest skip the test's body, so the tests can take a loaded
    // and registered module for granted.
    ASSERT_EQ(com::ModuleHandle::Load(ModuleFile(), &module_), HResult::kOk) << ModuleFile();
    ASSERT_EQ(module_.RegisterServer(), HResult::kOk);
  }
  void TearDown() override {
    settings::Clear(com::registry::kRegistryFileSetting);
    fs::remove_all(dir_);
  }

  // The ASSERT macros need a function returning void, so a failed creation is noted here and the
  // caller still gets the pointer, perhaps null.
  ComPtr<IDispatch> Create() {
    ComPtr<IDispatch> book;
    EXPECT_EQ(com::CreateObject("vorel.book", &book), HResult::kOk);
    return book;
  }
  // The result code of GetIDsOfNames is ignored, because an unknown name shows in the identifier:
  // the dispatch test expects -1 for it.
  static DispId IdOf(IDispatch& object, std::string_view name) {
    std::array<std::string_view, 1> names{name};
    std::array<DispId, 1> ids{};
    object.GetIDsOfNames(names, ids);
    return ids[0];
  }
  // Passes no arguments, so it suits the methods that take none; OnStartPage called this way
  // answers kBadParamCount.
  static HResult Call(IDispatch& object, std::string_view name, com::ExcepInfo* excep = nullptr) {
    return object.Invoke(IdOf(object, name), com::InvokeKind::kMethod, {}, nullptr, excep);
  }
  // OnStartPage gets its context by reference, as a variant that points to another variant. Both
  // end with this function, after Invoke has returned, so the reference counts a test reads later
  // are what the object itself holds.
  static HResult Bind(IDispatch& object, testing::FakeContext& context) {
    Variant passed(ComPtr<com::IUnknown>(static_cast<com::IUnknown*>(&context)));
    std::array<Variant, 1> args{Variant::ByRef(&passed)};
    return object.Invoke(IdOf(object, "OnStartPage"), com::InvokeKind::kMethod, args, nullptr,
                         nullptr);
  }

  fs::path dir_;
  com::ModuleHandle module_;
};

TEST_F(BookModuleTest, RegistrationWritesTheClassAndUnregistrationRemovesOnlyIt) {
  // A key that has nothing to do with the class, there to show that unregistration leaves the rest
  // of the registry alone.
  ASSERT_EQ(com::registry::SetValue("Other\\Key", "@", "kept"), HResult::kOk);
  com::Guid clsid;
  // Upper case on purpose: other tests look the class up as "vorel.book", and both spellings have
  // to find it.
  ASSERT_EQ(com::ClassIdFromProgId("VOREL.BOOK", &clsid), HResult::kOk);
  fs::path module;
  ASSERT_EQ(com::ModulePathOf(clsid, &module), HResult::kOk);
  // DllRegisterServer writes the canonical path of its own file, so the expected path is made
  // canonical too; a symbolic link in the build folder would otherwise make them differ.
  EXPECT_EQ(module, fs::canonical(ModuleFile()));
  const std::string clsid_key = "CLSID\\" + clsid.ToString();
  EXPECT_EQ(com::registry::GetValue(clsid_key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  // Follows the class's TypeLib value to the library's own key. The ASSERT keeps the dereference
  // below from touching an empty optional.
  auto libid = com::registry::GetValue(clsid_key + "\\TypeLib", "@");
  ASSERT_TRUE(libid);
  EXPECT_EQ(com::registry::GetValue("TypeLib\\" + *libid + "\\1.0", "@"), "vorel");

  ASSERT_EQ(module_.UnregisterServer(), HResult::kOk);
  EXPECT_EQ(com::ClassIdFromProgId("vorel.book", &clsid), HResult::kClassNotRegistered);
  // The raw text is searched, since asking for single values would miss a key left behind under
  // another name.
  const std::string left = ReadFile(com::registry::Location());
  EXPECT_EQ(left.find("CLSID"), std::string::npos) << left;
  EXPECT_EQ(left.find("TypeLib"), std::string::npos) << left;
  EXPECT_EQ(com::registry::GetValue("Other\\Key", "@"), "kept");
}

// Creation by name keeps what it found, yet follows the registry at once
// and finds the module again after it was unloaded.
TEST_F(BookModuleTest, CreationByNameFollowsRegistrationAndUnloading) {
  ComPtr<IDispatch> book;
  ASSERT_EQ(com::CreateObject("vorel.book", &book), HResult::kOk);
  book.Reset();
  ASSERT_EQ(module_.UnregisterServer(), HResult::kOk);
  // The earlier creation succeeded, so this fails if what it kept is used without asking the
  // registry again. The pointer must be null afterwards too.
  EXPECT_EQ(com::CreateObject("vorel.book", &book), HResult::kClassNotRegistered);
  EXPECT_FALSE(book);
  ASSERT_EQ(module_.RegisterServer(), HResult::kOk);
  ASSERT_EQ(com::CreateObject("vorel.book", &book), HResult::kOk);
  book.Reset();

  // A live object makes CanUnloadNow answer kFalse, so the release above has to come before this
  // call.
  com::FreeUnusedModules();
  ASSERT_EQ(com::CreateObject("vorel.book", &book), HResult::kOk);
  EXPECT_EQ(Call(*book, "into"), HResult::kException);  // a working object, not yet bound

  // No such file is created. The class stays registered while its module can't be loaded, hence
  // kClassNotAvailable below and not kClassNotRegistered.
  const std::string other = (dir_ / "elsewhere.so").string();
  com::Guid clsid;
  ASSERT_EQ(com::ClassIdFromProgId("vorel.book", &clsid), HResult::kOk);
  ASSERT_EQ(com::registry::SetValue("CLSID\\" + clsid.ToString() + "\\InprocServer32", "@", other),
            HResult::kOk);
  ComPtr<IDispatch> from_missing_module;
  EXPECT_EQ(com::CreateObject("vorel.book", &from_missing_module), HResult::kClassNotAvailable);
}

// The five of "_book" keep their identifiers; "_book2" adds the feed and
// the health check after them.
TEST_F(BookModuleTest, DispatchOffersExactlyTheFivePublicMethodsAndThoseOfTheLaterInterfaces) {
  ComPtr<IDispatch> book = Create();
  ASSERT_TRUE(book);
  // "SAVETODB" shows that names are matched without regard to case. The two private procedures get
  // -1, just like a name that doesn't exist.
  struct Case {
    std::string_view name;
    std::int32_t id;
  } cases[] = {
      {"Savetodb", 0x60030000},  {"OnStartPage", 0x60030002},
      {"book", 0x60030004},      {"into", 0x60030005},
      {"OnEndPage", 0x60030006}, {"SAVETODB", 0x60030000},
      {"feed", 0x60030007},      {"healthz", 0x60030008},
      {"thread", 0x60030009},    {"search", 0x6003000A},
      {"opensearch", 0x6003000B},
      {"Makescript", -1},        {"Writehead", -1},
      {"nothing", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::int32_t>(IdOf(*book, c.name)), c.id) << c.name;
  }
  for (const com::Guid& iid : {com::IDispatch::kIid, component::kIidBook, component::kIidBook2,
                               component::kIidBook3}) {
    ComPtr<com::IUnknown> asked;
    EXPECT_EQ(book->QueryInterface(iid, asked.PutVoid()), HResult::kOk) << iid.ToString();
  }
  // The first two are the gaps left by the private procedures; the third is one past opensearch,
  // the last method at 0x6003000B.
  for (std::int32_t hidden : {0x60030001, 0x60030003, 0x6003000C}) {
    EXPECT_EQ(
        book->Invoke(static_cast<DispId>(hidden), com::InvokeKind::kMethod, {}, nullptr, nullptr),
        HResult::kMemberNotFound)
        << std::hex << hidden;
  }
  // OnStartPage takes its one argument; the others none.
  std::array<Variant, 1> extra{};
  // The object isn't bound, so running the method would answer kException; kBadParamCount shows
  // that the arguments are counted first.
  EXPECT_EQ(book->Invoke(IdOf(*book, "book"), com::InvokeKind::kMethod, extra, nullptr, nullptr),
            HResult::kBadParamCount);
  EXPECT_EQ(Call(*book, "OnStartPage"), HResult::kBadParamCount);
}

TEST_F(BookModuleTest, BindingHoldsThePageObjectsUntilOnEndPage) {
  testing::FakeContext first, second;
  ComPtr<IDispatch> book = Create();
  EXPECT_EQ(Call(*book, "OnEndPage"), HResult::kOk);  // never bound: fine

  ASSERT_EQ(Bind(*book, first), HResult::kOk);
  // Binding takes one reference to the context and one to each of its four page objects. The fakes
  // hold none on themselves, so 1 means the object's own.
  EXPECT_EQ(first.refs, 1u);
  EXPECT_EQ(first.request.refs, 1u);
  EXPECT_EQ(first.response.refs, 1u);
  EXPECT_EQ(first.server.refs, 1u);
  EXPECT_EQ(first.session.refs, 1u);

  // A second binding replaces all five and lets go of the first ones.
  ASSERT_EQ(Bind(*book, second), HResult::kOk);
  // The counts are added up to check all five at once: the sum is 0 when every one of them is back
  // to 0.
  EXPECT_EQ(first.refs + first.request.refs + first.response.refs + first.server.refs +
                first.session.refs,
            0u);
  EXPECT_EQ(second.refs, 1u);
  EXPECT_EQ(second.session.refs, 1u);

  ASSERT_EQ(Call(*book, "OnEndPage"), HResult::kOk);
  EXPECT_EQ(second.refs + second.request.refs + second.response.refs + second.server.refs +
                second.session.refs,
            0u);
}

TEST_F(BookModuleTest, PageMethodsFailAndWriteNothingWhenNotBound) {
  testing::FakeContext context;
  ComPtr<IDispatch> book = Create();
  // Binding and then letting go leaves a response the object once knew, so the empty body checked
  // below shows that nothing was written to it afterwards.
  ASSERT_EQ(Bind(*book, context), HResult::kOk);
  ASSERT_EQ(Call(*book, "OnEndPage"), HResult::kOk);
  for (std::string_view method : {"book", "into", "Savetodb"}) {
    com::ExcepInfo excep;
    // The call itself answers kException for any failure; the particular reason stands in the
    // scode of `excep`.
    EXPECT_EQ(Call(*book, method, &excep), HResult::kException) << method;
    EXPECT_EQ(excep.scode, HResult::kFail) << method;
    EXPECT_FALSE(excep.description.empty()) << method;
  }
  EXPECT_EQ(context.response.body, "");
  ComPtr<IDispatch> never_bound = Create();
  // No ExcepInfo is passed here, so this also covers a failure with nowhere to report its reason.
  EXPECT_EQ(Call(*never_bound, "into"), HResult::kException);
}

TEST_F(BookModuleTest, ModuleMayUnloadOnlyWithoutObjectsOrLocks) {
  // Loading and registering in SetUp must leave nothing counted, or the checks below would start
  // from the wrong state.
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kOk);
  ComPtr<IDispatch> book = Create();
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kFalse);
  book.Reset();
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kOk);

  com::Guid clsid;
  ASSERT_EQ(com::ClassIdFromProgId("vorel.book", &clsid), HResult::kOk);
  // This pointer is held to the end of the test, yet CanUnloadNow answers kOk again below: a
  // reference to the factory doesn't keep the module loaded, a lock does.
  ComPtr<com::IClassFactory> factory;
  ASSERT_EQ(module_.GetClassObject(clsid, com::IClassFactory::kIid, factory.PutVoid()),
            HResult::kOk);
  ASSERT_EQ(factory->LockServer(true), HResult::kOk);
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kFalse);
  ASSERT_EQ(factory->LockServer(false), HResult::kOk);
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kOk);

  // The class doesn't aggregate; a refused creation leaves nothing behind.
  void* object = nullptr;
  // The factory serves as the outer object merely because some non-null IUnknown is needed.
  EXPECT_EQ(factory->CreateInstance(factory.get(), IDispatch::kIid, &object),
            HResult::kNoAggregation);
  EXPECT_EQ(factory->CreateInstance(nullptr, com::Guid{}, &object), HResult::kNoInterface);
  // An object counted during a refused creation and not given back would show here as kFalse.
  EXPECT_EQ(module_.CanUnloadNow(), HResult::kOk);
}

// What a load balancer asks: "ok" while the board's table can be read; a
// data folder whose book.db is no database is unavailable for now (the
// host's 503), with the reason for the log and not for the visitor.
TEST_F(BookModuleTest, HealthCheckReadsTheTableAndIsUnavailableWithoutIt) {
  // The folder is left empty: a board without a database file yet must still answer "ok".
  fs::create_directories(dir_ / "data");
  {
    testing::FakeContext context;
    ComPtr<IDispatch> book = Create();
    ASSERT_EQ(Bind(*book, context), HResult::kOk);
    com::ExcepInfo excep;
    EXPECT_EQ(Call(*book, "healthz", &excep), HResult::kOk) << excep.detail;
    EXPECT_EQ(context.response.body, "ok");
    EXPECT_EQ(Call(*book, "OnEndPage"), HResult::kOk);
  }
  fs::create_directories(dir_ / "broken");
  // The temporary stream is closed at the end of this statement, so the words are on disk before
  // the health check opens the file.
  std::ofstream(dir_ / "broken" / "book.db") << "this file holds no database, only these words";
  settings::Set("vorel.db.DataFolder", (dir_ / "broken").string());
  testing::FakeContext context;
  ComPtr<IDispatch> book = Create();
  ASSERT_EQ(Bind(*book, context), HResult::kOk);
  com::ExcepInfo excep;
  EXPECT_EQ(Call(*book, "healthz", &excep), HResult::kException);
  // RunTranslatingFailures reports a failure worth trying again as kRetry, with the visitor's text
  // in `description` and the cause added to `detail`. The checks below look for the cause in the
  // one and its absence in the other.
  EXPECT_EQ(excep.scode, HResult::kRetry);
  EXPECT_NE(excep.description.find("留言版的資料庫沒有回應"), std::string::npos)
      << excep.description;
  EXPECT_EQ(excep.description.find("not a database"), std::string::npos) << excep.description;
  EXPECT_NE(excep.detail.find("not a database"), std::string::npos) << excep.detail;
  EXPECT_EQ(context.response.body, "");
}

}  // namespace
}  // namespace vorel
