// The pictures: chafa chooses the symbols and their colours; the sixel and
// kitty images are our own (sixel_image.h, kitty_image.h). Images are the
// size they are shown, pixel for pixel: 320x200 enlarged to 320x240 times
// the scale, whole pixels across and rows repeated 6 for every 5 down, black
// around it to the cells' edges. Symbols take the 320x200 frame as it is, in
// RGB rows of 960 bytes, which chafa reads right (a multiple of 4).
#include <chafa.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "core/platform.h"
#include "kitty_image.h"
#include "picture_encoder.h"
#include "sixel_image.h"

namespace {

struct encoder_state {
    picture_form form = picture_form::symbols_256;
    picture_place place{};
    ChafaCanvas* canvas = nullptr;
    ChafaTermInfo* term = nullptr;
    std::vector<std::uint8_t> pixels; // the enlarged image, in RGB, for kitty
    std::vector<int> source_rows;     // for each image row, the frame's row, or -1 for black
    std::vector<int> source_columns;
};

encoder_state encoder;

// The sequences chafa writes come from its own table of terminals, looked up
// by the name of one that has each form of symbols: the form is already
// chosen, so the terminal's own TERM must not change what is written.
ChafaTermInfo* term_info_for(picture_form form)
{
    const char* truecolor_env[] = {"TERM=xterm-256color", "COLORTERM=truecolor", nullptr};
    const char* indexed_env[] = {"TERM=xterm-256color", nullptr};
    const char** env = form == picture_form::symbols_truecolor ? truecolor_env : indexed_env;
    return chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(env));
}

void release()
{
    if (encoder.canvas != nullptr)
        chafa_canvas_unref(encoder.canvas);
    if (encoder.term != nullptr)
        chafa_term_info_unref(encoder.term);
    encoder.canvas = nullptr;
    encoder.term = nullptr;
}

// Which of the frame's rows and columns each of the image's shows.
void plan_enlargement(const picture_place& place)
{
    encoder.source_rows.resize(static_cast<std::size_t>(place.height));
    encoder.source_columns.assign(static_cast<std::size_t>(place.width), -1);
    for (int y = 0; y < place.height; ++y)
        encoder.source_rows[static_cast<std::size_t>(y)] = frame_row_at(place, y);
    for (int x = 0; x < 320 * place.scale; ++x)
        encoder.source_columns[static_cast<std::size_t>(place.inner_x + x)] = x / place.scale;
    encoder.pixels.assign(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height) * 3, 0);
}

void enlarge(const std::uint8_t* frame, const std::uint8_t* rgb)
{
    std::uint8_t* out = encoder.pixels.data();
    for (const int row : encoder.source_rows) {
        if (row < 0) {
            out += encoder.place.width * 3;
            continue;
        }
        const std::uint8_t* source = frame + row * frame_width;
        for (const int column : encoder.source_columns) {
            if (column >= 0)
                std::memcpy(out, rgb + 3 * source[column], 3);
            out += 3;
        }
    }
}

} // namespace

void encoder_prepare(picture_form form, const picture_place& place)
{
    release();
    encoder.form = form;
    encoder.place = place;
    if (form == picture_form::kitty)
        plan_enlargement(place);
    if (form == picture_form::kitty || form == picture_form::sixel)
        return;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, place.columns, place.rows);
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols,
                                 static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
    chafa_canvas_config_set_symbol_map(config, symbols);
    chafa_symbol_map_unref(symbols);
    chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
    // Of the 256 colours, the 240 that every terminal has alike: the first
    // 16 are the user's theme.
    chafa_canvas_config_set_canvas_mode(config, form == picture_form::symbols_256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                                                  : CHAFA_CANVAS_MODE_TRUECOLOR);
    // The colours as they are: no dithering, no stretching of the contrast.
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_work_factor(config, 0.2f);
    encoder.canvas = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    encoder.term = term_info_for(form);
}

void encode_picture(const std::uint8_t* frame, const std::uint8_t* rgb, std::int64_t, std::string& out)
{
    const picture_place& place = encoder.place;
    const auto move_to = [&out](int row) {
        out += "\x1b[" + std::to_string(encoder.place.row + row + 1) + ';' + std::to_string(encoder.place.column + 1) +
               'H';
    };
    if (encoder.form == picture_form::kitty) {
        enlarge(frame, rgb);
        move_to(0);
        append_kitty_image(encoder.pixels.data(), place.width, place.height, place.columns, place.rows, out);
        return;
    }
    if (encoder.form == picture_form::sixel) {
        move_to(0);
        append_sixel_image(frame, rgb, place, out);
        return;
    }
    static std::uint8_t pixels[frame_size * 3];
    for (int i = 0; i < frame_size; ++i)
        std::memcpy(pixels + 3 * i, rgb + 3 * frame[i], 3);
    chafa_canvas_draw_all_pixels(encoder.canvas, CHAFA_PIXEL_RGB8, pixels, frame_width, frame_height, frame_width * 3);
    GString* printed = chafa_canvas_print(encoder.canvas, encoder.term);
    // Symbols come a row a line; each line goes to its own row's first cell.
    const std::string_view text(printed->str, printed->len);
    int row = 0;
    for (std::size_t start = 0; start < text.size(); ++row) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        move_to(row);
        out += text.substr(start, end - start);
        start = end + 1;
    }
    g_string_free(printed, TRUE);
}

const char* encoder_leaving_text(picture_form form)
{
    // Every image the kitty protocol holds is deleted, quietly.
    return form == picture_form::kitty ? "\x1b_Ga=d,q=2\x1b\\" : "";
}
