/*
 * Joins the user's base folders with fixed names; it only composes paths and creates nothing on
 * disk.
 */
#include "app/storage_places.h"

namespace quendrix::app {

platform::StoragePlaces storagePlaces(const runtime::UserFolders& folders) {
  platform::StoragePlaces places;
  places.websiteData = folders.data / "quendrix";
  places.cookies = places.websiteData / "cookies.sqlite";
  places.cache = folders.cache / "quendrix";
  // Handed on as it is, with no "quendrix" level added.
  places.runtime = folders.runtime;
  places.frames = folders.state / "quendrix" / "window-frames.ini";
  places.zoom = folders.state / "quendrix" / "zoom.ini";
  return places;
}

}  // namespace quendrix::app
