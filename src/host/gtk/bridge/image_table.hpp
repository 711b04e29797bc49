#pragma once
// Images that pages create and refer to by resource id until they close
// them.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <map>

#include "host/gtk/gobject_ptr.hpp"

namespace brindlex::host {

class ImageTable {
 public:
  int add(GObjectPtr<GdkPixbuf> image) {
    const int id = m_next_id++;
    m_images.emplace(id, std::move(image));
    return id;
  }
  GdkPixbuf* find(int id) const {
    const auto found = m_images.find(id);
    return found == m_images.end() ? nullptr : found->second.get();
  }
  bool close(int id) { return m_images.erase(id) > 0; }

 private:
  std::map<int, GObjectPtr<GdkPixbuf>> m_images;
  int m_next_id = 1;
};

}  // namespace brindlex::host
