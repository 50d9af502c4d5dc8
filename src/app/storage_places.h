#pragma once

#include "platform/storage_places.h"
#include "runtime/user_folders.h"

namespace quendrix::app {

// Everything under "quendrix" in the user's folders: website data and the cookies in the data
// folder, the cache in the cache folder, window-frames.ini and zoom.ini in the state folder.
platform::StoragePlaces storagePlaces(const runtime::UserFolders& folders);

}  // namespace quendrix::app
