/*
 * Writes and removes the registry entries of one in-process class: its own key, its programmatic
 * identifier, its three interfaces and its type library. Both functions build their keys with the
 * same small helpers, so what is written and what is deleted agree on the identifiers. Registering
 * stops at the first failure, while unregistering works through its whole list and reports failure
 * only at the end.
 */
#include "component/registration.h"

#include <string>

#include "component/identity.h"
#include "com/registry.h"

namespace vorel::component {
namespace {

using com::registry::kDefaultValue;

std::string ClassKey() { return "CLSID\\" + kClsIdBook.ToString(); }
std::string TypeLibKey() { return "TypeLib\\" + kLibId.ToString(); }
std::string InterfaceKey() { return "Interface\\" + kIidBook.ToString(); }
std::string Interface2Key() { return "Interface\\" + kIidBook2.ToString(); }
std::string Interface3Key() { return "Interface\\" + kIidBook3.ToString(); }

}  // namespace

com::HResult RegisterBook(const std::filesystem::path& module_file) {
  // The path is taken as given and stored twice, as the class's server and as the type library's
  // file, so a relative path would be stored as a relative one.
  const std::string module = module_file.string();
  const std::string version(kTypeLibraryVersion);
  struct Entry {
    std::string key, name, value;
  } entries[] = {
      {ClassKey(), std::string(kDefaultValue), std::string(kClassName)},
      {ClassKey() + "\\InprocServer32", std::string(kDefaultValue), module},
      {ClassKey() + "\\InprocServer32", "ThreadingModel", std::string(kThreadingModel)},
      {ClassKey() + "\\ProgID", std::string(kDefaultValue), std::string(kProgId)},
      {ClassKey() + "\\TypeLib", std::string(kDefaultValue), kLibId.ToString()},
      {ClassKey() + "\\Version", std::string(kDefaultValue), version},
      {std::string(kProgId), std::string(kDefaultValue), std::string(kClassName)},
      {std::string(kProgId) + "\\CLSID", std::string(kDefaultValue), kClsIdBook.ToString()},
      {InterfaceKey(), std::string(kDefaultValue), "_book"},
      {InterfaceKey() + "\\TypeLib", std::string(kDefaultValue), kLibId.ToString()},
      {InterfaceKey() + "\\TypeLib", "Version", version},
      {Interface2Key(), std::string(kDefaultValue), "_book2"},
      {Interface2Key() + "\\TypeLib", std::string(kDefaultValue), kLibId.ToString()},
      {Interface2Key() + "\\TypeLib", "Version", version},
      {Interface3Key(), std::string(kDefaultValue), "_book3"},
      {Interface3Key() + "\\TypeLib", std::string(kDefaultValue), kLibId.ToString()},
      {Interface3Key() + "\\TypeLib", "Version", version},
      {TypeLibKey() + "\\" + version, std::string(kDefaultValue), std::string(kTypeLibraryName)},
      {TypeLibKey() + "\\" + version + "\\0\\linux", std::string(kDefaultValue), module},
      {TypeLibKey() + "\\" + version + "\\FLAGS", std::string(kDefaultValue), "0"},
  };
  for (const Entry& e : entries) {
    // The first failure ends the loop and becomes the result; values set before it stay in the
    // registry.
    if (com::HResult hr = com::registry::SetValue(e.key, e.name, e.value); com::Failed(hr)) {
      return hr;
    }
  }
  return com::HResult::kOk;
}

com::HResult UnregisterBook() {
  com::HResult result = com::HResult::kOk;
  // Lists the top key of each group only, not the subkeys that RegisterBook fills below it.
  for (const std::string& key :
       {ClassKey(), std::string(kProgId), InterfaceKey(), Interface2Key(), Interface3Key(),
        TypeLibKey()}) {
    // A key that can't be deleted doesn't keep the later ones from being tried; of several
    // failures the last is returned.
    if (com::HResult hr = com::registry::DeleteKey(key); com::Failed(hr)) result = hr;
  }
  return result;
}

}  // namespace vorel::component
