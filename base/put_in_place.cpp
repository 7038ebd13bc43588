#include "base/put_in_place.h"

namespace orindel {

namespace {

Result<void> Name(const Folder& folder, const DraftFile& draft, const std::string& to,
                  Replacing replacing) {
  if (draft.goes_on_close) {
    return KeepFile(folder, draft.file, draft.name, to);
  }
  return replacing == Replacing::kAllowed ? RenameReplacing(folder, draft.name, to)
                                          : RenameNoReplace(folder, draft.name, to);
}

}  // namespace

Result<void, PlaceError> PutInPlace(const Folder& folder, const DraftFile& draft,
                                    const std::string& to, std::uint32_t permissions,
                                    Durability durability, Replacing replacing) {
  const bool on_disk = durability == Durability::kOnDisk;
  if (auto set = SetPermissions(draft.file, permissions); !set.ok()) {
    return PlaceError{set.error(), PlaceError::Step::kFile};
  }
  if (on_disk) {
    if (auto synced = SyncFile(draft.file); !synced.ok()) {
      return PlaceError{synced.error(), PlaceError::Step::kFile};
    }
  }
  if (auto named = Name(folder, draft, to, replacing); !named.ok()) {
    return PlaceError{named.error(), PlaceError::Step::kName};
  }
  // A file system need not keep two names in the order they were given: the next file's name
  // may reach the disk before this one's unless this one is written first.
  if (on_disk) {
    if (auto synced = SyncFolder(folder); !synced.ok()) {
      return PlaceError{synced.error(), PlaceError::Step::kFolder};
    }
  }
  return {};
}

}  // namespace orindel
