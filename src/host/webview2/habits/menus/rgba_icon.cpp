#include "host/webview2/habits/menus/rgba_icon.hpp"

#include <wincodec.h>

#include <cstring>
#include <limits>
#include <vector>

#include "host/webview2/com/com_ptr.hpp"

namespace brindlex::windows {
namespace {

// Larger than any icon a tray shows, small enough that no page can make
// the host hold a huge picture.
constexpr UINT largest_side = 1024;

Argument<menus::MenuIcon> unreadable(const char* why) { return std::unexpected(std::string("Image illisible : ") + why); }

}  // namespace

Argument<menus::MenuIcon> decode_rgba(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<DWORD>::max()) return unreadable("format inconnu");
  const auto factory = com_take<IWICImagingFactory>([](IWICImagingFactory** out) {
    return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                            reinterpret_cast<void**>(out));
  });
  if (!factory) return unreadable("composant d'imagerie indisponible");
  const auto stream = com_take<IWICStream>([&](IWICStream** out) { return factory->CreateStream(out); });
  // The stream only reads what it is given.
  if (!stream || FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())))) {
    return unreadable("format inconnu");
  }
  const auto decoder = com_take<IWICBitmapDecoder>([&](IWICBitmapDecoder** out) {
    return factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, out);
  });
  if (!decoder) return unreadable("format inconnu");
  const auto frame = com_take<IWICBitmapFrameDecode>([&](IWICBitmapFrameDecode** out) { return decoder->GetFrame(0, out); });
  const auto converter = com_take<IWICFormatConverter>([&](IWICFormatConverter** out) {
    return factory->CreateFormatConverter(out);
  });
  if (!frame || !converter ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return unreadable("format inconnu");
  }
  UINT width = 0, height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return unreadable("image vide");
  if (width > largest_side || height > largest_side) return unreadable("image trop grande");
  menus::MenuIcon picture{static_cast<int>(width), static_cast<int>(height), {}};
  picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.rgba.size()), picture.rgba.data()))) {
    return unreadable("décodage interrompu");
  }
  return picture;
}

OwnedIcon icon_from_rgba(const menus::MenuIcon& picture) {
  const auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  if (picture.width <= 0 || picture.height <= 0 || picture.rgba.size() != count * 4) return nullptr;
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = picture.width;
  header.bV5Height = -picture.height;  // rows from the top, as the picture holds them
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  const HDC screen = GetDC(nullptr);
  OwnedBitmap color(CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                     nullptr, 0));
  ReleaseDC(nullptr, screen);
  if (!color || bits == nullptr) return nullptr;
  auto* out = static_cast<std::uint8_t*>(bits);
  for (std::size_t at = 0; at < count; ++at) {
    // RGBA in, BGRA out.
    out[at * 4 + 0] = picture.rgba[at * 4 + 2];
    out[at * 4 + 1] = picture.rgba[at * 4 + 1];
    out[at * 4 + 2] = picture.rgba[at * 4 + 0];
    out[at * 4 + 3] = picture.rgba[at * 4 + 3];
  }
  // The alpha channel decides; the mask only has to be there.
  // Rows of whole 16-bit words, all clear.
  const std::vector<std::uint8_t> clear(static_cast<std::size_t>((picture.width + 15) / 16 * 2) * picture.height);
  const OwnedBitmap mask(CreateBitmap(picture.width, picture.height, 1, 1, clear.data()));
  if (!mask) return nullptr;
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.get();
  info.hbmColor = color.get();
  // The icon keeps copies of both bitmaps.
  return OwnedIcon(CreateIconIndirect(&info));
}

}  // namespace brindlex::windows
