/*
 * Decodes GIF and PNG files into plain structures that a test can compare, and writes GIFs made of
 * whole frames. The result of read_gif feeds coalesced_gif, which paints the images over one
 * another into full RGB screens, and can also serve as the model for write_whole_frame_gif, which
 * borrows its size, palette and delays. Failures come back as a false result, an unset ok or an
 * error text. Inside the PNG reader, libpng errors jump back to read_png_into, while read_png owns
 * and releases the resources.
 */
#include "image_readers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <gif_lib.h>
#include <png.h>

gif_contents read_gif(const std::string& path)
{
    gif_contents contents;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        contents.error = GifErrorString(error);
        return contents;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The message is fetched first because DGifCloseFile frees gif.
        contents.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return contents;
    }
    contents.width = gif->SWidth;
    contents.height = gif->SHeight;
    // Entries are flattened to three bytes each, so the colour of entry i starts at palette[3 *
    // i].
    if (gif->SColorMap != nullptr)
        for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            contents.palette.insert(contents.palette.end(), {c.Red, c.Green, c.Blue});
        }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& d = saved.ImageDesc;
        // The three -1 values remain when the image has no graphics control block; coalesced_gif
        // then refuses it for its disposal.
        gif_contents::image image{d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr, -1, -1, -1, {}};
        // Copied, since the raster belongs to gif and goes when it is closed.
        image.pixels.assign(saved.RasterBits, saved.RasterBits + d.Width * d.Height);
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
            image.delay = control.DelayTime;
            image.transparent = control.TransparentColor;
            image.disposal = control.DisposalMode;
        }
        // giflib keeps the sub-blocks of an extension as separate blocks, so the name and its data
        // are matched as neighbours. The data is 1, then a 16-bit repeat count, low byte first: 1,
        // 0, 0 repeats for ever, while 1, 3, 0 does not match.
        for (int b = 0; b + 1 < saved.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = saved.ExtensionBlocks[b];
            const ExtensionBlock& next = saved.ExtensionBlocks[b + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.Function == CONTINUE_EXT_FUNC_CODE &&
                next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0)
                contents.loops_for_ever = true;
        }
        contents.images.push_back(std::move(image));
    }
    DGifCloseFile(gif, &error);
    // The version comes from the first six bytes of the file itself, such as GIF89a; a file that
    // cannot be reopened leaves it unset without failing the read.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char signature[6];
        if (std::fread(signature, 1, sizeof signature, file) == sizeof signature)
            contents.version.assign(signature, sizeof signature);
        std::fclose(file);
    }
    contents.ok = true;
    return contents;
}

// Returns one full RGB screen per image, starting from black. On failure the list is empty and
// error is set; on success error is left as it was, so callers should pass it in empty.
std::vector<std::vector<std::uint8_t>> coalesced_gif(const gif_contents& gif, std::string& error)
{
    std::vector<std::vector<std::uint8_t>> shown;
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(gif.width * gif.height) * 3, 0);
    for (std::size_t k = 0; k < gif.images.size(); ++k) {
        const gif_contents::image& image = gif.images[k];
        // Drawing covers just the simple case: images inside the screen, using the global palette,
        // and left in place for the next one. Anything else is refused rather than drawn wrongly.
        if (image.left < 0 || image.top < 0 || image.left + image.width > gif.width ||
            image.top + image.height > gif.height || image.has_local_palette ||
            (image.disposal != DISPOSAL_UNSPECIFIED && image.disposal != DISPOSE_DO_NOT)) {
            error = "image " + std::to_string(k) + " cannot be drawn here";
            return {};
        }
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const int entry = image.pixels[static_cast<std::size_t>(y * image.width + x)];
                // A transparent pixel keeps what earlier images left on the screen.
                if (entry == image.transparent)
                    continue;
                // The last of the entry's three bytes must exist: with 4 colours, or 12 bytes,
                // entry 3 ends at byte 11 and passes, while entry 4 would end at 14.
                if (3 * static_cast<std::size_t>(entry) + 2 >= gif.palette.size()) {
                    error = "image " + std::to_string(k) + " has an entry outside the table";
                    return {};
                }
                // On a screen 320 wide, the first pixel of an image at left 5, top 10 is pixel 10
                // * 320 + 5 = 3205, at byte 9615.
                std::memcpy(&screen[3 * static_cast<std::size_t>((image.top + y) * gif.width + image.left + x)],
                            &gif.palette[3 * static_cast<std::size_t>(entry)], 3);
            }
        // A copy is stored, as the next image goes on drawing over the same screen.
        shown.push_back(screen);
    }
    return shown;
}

// Each entry of indices must hold width * height palette indices, row by row, in the size of like.
bool write_whole_frame_gif(const std::string& path, const gif_contents& like,
                           const std::vector<std::vector<std::uint8_t>>& indices)
{
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr)
        return false;
    GifColorType colours[256] = {};
    // Entries beyond the palette of like stay black, filling the table up to 256.
    for (std::size_t i = 0; i < 256 && 3 * i + 2 < like.palette.size(); ++i)
        colours[i] = {like.palette[3 * i], like.palette[3 * i + 1], like.palette[3 * i + 2]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // Set before the screen descriptor, because that call writes the file's version; the
    // extensions below belong to GIF89a.
    EGifSetGifVersion(gif, true);
    bool ok = map != nullptr && EGifPutScreenDesc(gif, like.width, like.height, 8, 0, map) == GIF_OK;
    // EGifPutScreenDesc keeps its own copy of the map, so this one can go.
    GifFreeMapObject(map);
    static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop_for_ever[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop_for_ever, loop_for_ever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    // Stops at the shorter of the two lists, since each frame takes its delay from the image of
    // the same number.
    for (std::size_t k = 0; ok && k < indices.size() && k < like.images.size(); ++k) {
        GraphicsControlBlock control = {DISPOSE_DO_NOT, false, like.images[k].delay, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t size = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(size), extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, like.width, like.height, false, nullptr) == GIF_OK;
        std::vector<GifByteType> row(static_cast<std::size_t>(like.width));
        for (int y = 0; ok && y < like.height; ++y) {
            // EGifPutLine wants a writable line, so each row is copied and indices stays
            // untouched.
            std::memcpy(row.data(), &indices[k][static_cast<std::size_t>(y * like.width)], row.size());
            ok = EGifPutLine(gif, row.data(), like.width) == GIF_OK;
        }
    }
    // The close comes first in the condition so that it runs even after an earlier failure; it
    // also has to succeed for the result to be true.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

namespace {

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// read_png_into.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// An error jumps out without running destructors, so this function should hold no local object
// that needs one; contents, file and the png structures belong to the caller.
bool read_png_into(png_structp png, png_infop info, FILE* file, png_contents& contents)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int compression = 0, filter = 0;
    png_get_IHDR(png, info, &contents.width, &contents.height, &contents.bit_depth, &contents.colour_type,
                 &contents.interlace, &compression, &filter);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE)
        for (int i = 0; i < count; ++i)
            contents.palette.insert(contents.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
    contents.has_phys =
        png_get_pHYs(png, info, &contents.phys_x, &contents.phys_y, &contents.phys_unit) == PNG_INFO_pHYs;
    // Other formats return true with the header fields filled and pixels not read, because the
    // rows below are taken as one byte per pixel.
    if (contents.bit_depth != 8 || contents.colour_type != PNG_COLOR_TYPE_PALETTE ||
        contents.interlace != PNG_INTERLACE_NONE)
        return true; // the caller's checks report it
    contents.pixels.resize(static_cast<std::size_t>(contents.width) * contents.height);
    for (std::uint32_t y = 0; y < contents.height; ++y)
        png_read_row(png, contents.pixels.data() + static_cast<std::size_t>(y) * contents.width, nullptr);
    // Reads on to the end of the file's chunks, so an error after the last row makes the result
    // false too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

png_contents read_png(const std::string& path)
{
    png_contents contents;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return contents;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, nullptr);
    png_infop info = png_create_info_struct(png);
    contents.ok = read_png_into(png, info, file, contents);
    // Runs after success and failure alike, which is why read_png_into returns on an error instead
    // of cleaning up itself.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return contents;
}
