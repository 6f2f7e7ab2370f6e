#include <random>

#include <gtest/gtest.h>

#include "core/render/render.h"
#include "core/render/smear_decay_form_table.h"
#include "filter_starts.h"
#include "model.h"

// GoogleTest's name for a form, where it looks for one: beside the type.
void PrintTo(const smear_decay_form& form, std::ostream* out) { *out << form.name; }

namespace {

// Every form of the pass goes through every test below: the one smear_decay()
// takes, the plain one and the table's.
using filter_form = smear_decay_form;

std::vector<filter_form> all_forms()
{
    std::vector<filter_form> forms = {{"chosen", smear_decay, smear_decay_runs_everywhere},
                                      {"plain", smear_decay_plain, smear_decay_runs_everywhere}};
    forms.insert(forms.end(), std::begin(smear_decay_forms), std::end(smear_decay_forms));
    return forms;
}

const std::vector<filter_form> forms = all_forms();

class SmearDecay : public ::testing::TestWithParam<filter_form> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor cannot run this form";
    }

    void pass(frame& f) const { GetParam().pass(f.data()); }

    frame after_passes(frame f, int passes) const
    {
        for (int n = 0; n < passes; ++n)
            pass(f);
        return f;
    }
};

std::uint8_t& at(frame& f, int x, int y) { return f[y * 320 + x]; }

// Checks row y against a lead-in followed by a repeating pattern to column 319.
void expect_row(const frame& f, int y, std::vector<int> lead, std::vector<int> cycle)
{
    for (int x = 0; x < 320; ++x) {
        int expected = x < static_cast<int>(lead.size()) ? lead[x] : cycle[(x - lead.size()) % cycle.size()];
        ASSERT_EQ(f[y * 320 + x], expected) << "at (" << x << ", " << y << ")";
    }
}

TEST_P(SmearDecay, CrcOfRepeatedPassesFromZero)
{
    const struct {
        int passes;
        std::uint32_t crc;
    } table[] = {
        {1, 0xB8439696}, {2, 0x4B254D3C}, {3, 0x10DE0F2F}, {10, 0xF40EC3C9}, {100, 0x4086A6FE}, {1000, 0x755E154D},
    };
    frame f = blank_frame();
    int done = 0;
    for (const auto& row : table) {
        f = after_passes(f, row.passes - done);
        done = row.passes;
        EXPECT_EQ(crc32(f), row.crc) << row.passes << " passes";
    }
}

TEST_P(SmearDecay, NeighbourSumToStoredValue)
{
    // Three neighbours 0 and the fourth (the lower one, read before the pass)
    // carrying the whole sum would exceed a byte, so split the sum over the
    // right and lower neighbours of (0, 1) in a zero frame with row 0 zero.
    const struct {
        int sum;
        int stored;
    } table[] = {
        {0, 248}, {3, 248}, {4, 249}, {28, 255}, {31, 255}, {32, 0}, {35, 0}, {36, 1}, {39, 1}, {510, 119},
    };
    for (const auto& row : table) {
        frame f = blank_frame();
        at(f, 1, 1) = static_cast<std::uint8_t>(row.sum / 2);
        at(f, 0, 2) = static_cast<std::uint8_t>(row.sum - row.sum / 2);
        pass(f);
        EXPECT_EQ(at(f, 0, 1), row.stored) << "sum " << row.sum;
    }
}

TEST_P(SmearDecay, UniformNeighboursGiveValueMinusEightModulo256)
{
    const struct {
        int v;
        int stored;
    } table[] = {{0, 248}, {7, 255}, {8, 0}, {255, 247}};
    for (const auto& row : table) {
        frame f = blank_frame(static_cast<std::uint8_t>(row.v));
        pass(f);
        // (0, 1): left is (319, 0), upper (0, 0), right and lower untouched.
        EXPECT_EQ(at(f, 0, 1), row.stored) << "v " << row.v;
    }
}

TEST_P(SmearDecay, AllZeroBufferRowPatterns)
{
    frame f = after_passes(blank_frame(), 1);
    expect_row(f, 1, {248, 54, 5}, {249, 54, 5});
    EXPECT_EQ(at(f, 319, 1), 54);
    expect_row(f, 2, {67, 22}, {254, 117, 34, 1, 54, 19});
    const int row3[] = {13, 0, 55, 35, 9, 250, 68, 13, 58, 35, 9, 250};
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(at(f, x, 3), row3[x]) << "column " << x;
    EXPECT_EQ(at(f, 319, 198), 117);
    expect_row(f, 0, {}, {0});
    expect_row(f, 199, {}, {0});
}

TEST_P(SmearDecay, ConstantBufferRowPatterns)
{
    for (int v : {16, 100, 255}) {
        SCOPED_TRACE(v);
        frame f = after_passes(blank_frame(static_cast<std::uint8_t>(v)), 1);
        expect_row(f, 0, {}, {v});
        expect_row(f, 1, {v - 8, v - 10}, {v - 11});
        expect_row(f, 2, {v - 13, v - 14}, {v - 15});
        expect_row(f, 3, {v - 15}, {v - 16});
        for (int y = 4; y <= 198; ++y)
            expect_row(f, y, {}, {v - 16});
        expect_row(f, 199, {}, {v});
    }
    frame f = after_passes(blank_frame(8), 1);
    const int row1[] = {0, 254, 61, 13, 1, 254, 61, 13};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(at(f, x, 1), row1[x]) << "column " << x;
}

TEST_P(SmearDecay, SingleLitPixel)
{
    const frame zero = after_passes(blank_frame(), 1);
    auto lit = [this](int x, int y) {
        frame f = blank_frame();
        at(f, x, y) = 255;
        return after_passes(f, 1);
    };
    auto changed = [&](const frame& f) { // rewritten bytes that differ from the all-zero result
        long n = 0;
        for (int i = 320; i < 63680; ++i)
            n += f[i] != zero[i];
        return n;
    };

    frame centre = lit(160, 100);
    EXPECT_EQ(changed(centre), 1330);
    for (int i = 0; i < 99 * 320 + 160; ++i)
        ASSERT_EQ(centre[i], zero[i]) << "byte " << i << " lies before the pixel above the lit one";
    const int around[3][3] = {{35, 73, 10}, {66, 26, 1}, {22, 4, 249}};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(at(centre, 159 + col, 99 + row), around[row][col]) << "(" << 159 + col << ", " << 99 + row << ")";

    EXPECT_EQ(changed(lit(0, 1)), 0) << "a byte's own old value never enters its new value";

    frame corner = lit(0, 0);
    EXPECT_EQ(at(corner, 0, 0), 255);
    expect_row(corner, 1, {55}, {5, 249, 54});
    EXPECT_EQ(changed(corner), 63358);

    frame top = lit(160, 0);
    EXPECT_EQ(changed(top), 20);
    for (int i = 0; i < 64000; ++i)
        if (top[i] != zero[i] && i != 160) {
            EXPECT_GE(i / 320, 1);
            EXPECT_LE(i / 320, 4);
            EXPECT_GE(i % 320, 160);
            EXPECT_LE(i % 320, 166);
        }

    frame bottom = lit(160, 199);
    EXPECT_EQ(changed(bottom), 8);
    const int row198[] = {73, 10, 252, 55, 68, 38, 10, 251};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(at(bottom, 160 + k, 198), row198[k]);
}

TEST_P(SmearDecay, RowsZeroAnd199AreOnlyRead)
{
    std::mt19937 random(1);
    frame f = blank_frame();
    for (auto& byte : f)
        byte = static_cast<std::uint8_t>(random());
    const frame before = f;
    f = after_passes(f, 50);
    for (int x = 0; x < 320; ++x) {
        ASSERT_EQ(at(f, x, 0), before[x]);
        ASSERT_EQ(at(f, x, 199), before[199 * 320 + x]);
    }
}

TEST_P(SmearDecay, TouchesNothingOutsideTheFrame)
{
    std::vector<std::uint8_t> guarded(64000 + 2 * 4096, 0xA5);
    std::uint8_t* inner = guarded.data() + 4096;
    std::fill(inner, inner + 64000, 0);
    for (int n = 0; n < 20; ++n)
        GetParam().pass(inner);
    for (int i = 0; i < 4096; ++i) {
        ASSERT_EQ(guarded[i], 0xA5);
        ASSERT_EQ(guarded[4096 + 64000 + i], 0xA5);
    }
}

// The starting buffers of the pass-by-pass comparison (filter_starts.h).
using comparison_start = filter_start;

std::vector<comparison_start> comparison_starts() { return filter_starts(); }

INSTANTIATE_TEST_SUITE_P(Forms, SmearDecay, ::testing::ValuesIn(forms),
                         [](const ::testing::TestParamInfo<filter_form>& form) {
                             return std::string(form.param.name);
                         });

// The model is slow, so it runs once per start and every form follows it,
// pass by pass. The chosen form is one of the others and is left out here.
class SmearDecayFromStart : public ::testing::TestWithParam<comparison_start> {};

TEST_P(SmearDecayFromStart, EveryFormMatchesTheModelPassByPass)
{
    frame expected = GetParam().start;
    ASSERT_EQ(expected.size(), 64000u);

    std::vector<std::pair<const filter_form*, frame>> followers;
    for (const filter_form& form : forms) {
        if (form.pass == smear_decay)
            continue;
        if (!form.runs_here())
            continue;
        followers.emplace_back(&form, expected);
    }
    for (int n = 1; n <= 3000; ++n) {
        model_smear_decay(expected);
        for (auto& [form, f] : followers) {
            form->pass(f.data());
            ASSERT_TRUE(frames_equal(expected, f, "smear-" + std::string(form->name) + "-" + GetParam().name))
                << "pass " << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, SmearDecayFromStart, ::testing::ValuesIn(comparison_starts()),
                         [](const ::testing::TestParamInfo<comparison_start>& start) {
                             std::string name = start.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The SWAR form starts each band's two lower rows from guesses of the rows
// above them: the comparisons only prove the repair where it runs, so these
// make sure it does, and that the guesses are mostly right.
TEST(SmearDecaySwar, WrongGuessesRepairEveryBandsLowerRows)
{
    constexpr int lower_rows = 2 * 66;
    for (auto& [name, f] : comparison_starts()) {
        std::vector<std::uint8_t> expected = f;
        for (int n = 0; n < 10; ++n) {
            smear_decay_plain(expected.data());
            EXPECT_EQ(smear_decay_swar_repairs(f.data(), true), lower_rows) << name << " pass " << n;
        }
        EXPECT_EQ(f, expected) << name;
    }
}

TEST(SmearDecaySwar, OwnGuessesAreMostlyRight)
{
    for (auto& [name, f] : comparison_starts()) {
        long repaired = 0;
        for (int n = 0; n < 30; ++n)
            repaired += smear_decay_swar_repairs(f.data(), false);
        // Of 30 x 132 guessed rows: 250 to 420 on most starts, 1,000 to
        // 1,800 on the flat ones, where two neighbouring values can both be
        // stable; a guess of no use sends nearly all of them.
        const bool flat = name.starts_with("uniform") || name.starts_with("low-contrast");
        EXPECT_LT(repaired, flat ? 30 * 132 / 2 : 30 * 132 / 6) << name;
    }
}

#if defined(SMEAR_DECAY_HAS_AVX2) || defined(SMEAR_DECAY_HAS_NEON)
// The forms that guess and repair, with their bookkeeping exposed, and how
// many chunks of each row start from a guess: AVX2 and SSE4.1 run the same
// sixteen lanes of 20 columns, NEON eight of 40.
struct guessing_form {
    const char* name;
    int (*checked)(std::uint8_t*, bool);
    bool (*runs_here)();
    int guessed_chunks;
};

void PrintTo(const guessing_form& form, std::ostream* out) { *out << form.name; }

const guessing_form guessing_forms[] = {
#if defined(SMEAR_DECAY_HAS_AVX2)
    {"avx2", smear_decay_avx2_repairs, smear_decay_avx2_supported, 15},
    {"sse41", smear_decay_sse41_repairs, smear_decay_sse41_supported, 15},
#endif
#if defined(SMEAR_DECAY_HAS_NEON)
    {"neon", smear_decay_neon_repairs, smear_decay_neon_supported, 7},
#endif
};

class SmearDecayGuesses : public ::testing::TestWithParam<guessing_form> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor cannot run this form";
    }
};

// The comparisons above only prove the repair when it runs: these make sure
// it does, on the starts built for it and on every chunk of the forced mode.
TEST_P(SmearDecayGuesses, BuiltStartsDefeatTheGuesses)
{
    for (auto& [name, f] : comparison_starts()) {
        const bool built = name == "low-contrast-160" || name == "uniform-160" || name == "stripes-40-64";
        long repaired = 0;
        for (int n = 0; n < 30; ++n)
            repaired += GetParam().checked(f.data(), false);
        // Of 30 x 198 guessed chunks a row: with sixteen lanes the built
        // starts repair over 1,300, the others about 40.
        if (built)
            EXPECT_GT(repaired, 1000 * GetParam().guessed_chunks / 15) << name;
        else
            EXPECT_LT(repaired, 200) << name;
    }
}

TEST_P(SmearDecayGuesses, WrongGuessesSendEveryChunkToTheRepair)
{
    // The guessed chunks of each of 198 rows. A chunk escapes only where
    // the repair of the chunk before it moved the true byte onto its wrong
    // entry byte, which happens in flat regions where the two differ by one.
    const int chunks = GetParam().guessed_chunks * 198;
    for (auto& [name, f] : comparison_starts()) {
        for (int n = 0; n < 20; ++n)
            EXPECT_GT(GetParam().checked(f.data(), true), chunks * 9 / 10) << name << " pass " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SmearDecayGuesses, ::testing::ValuesIn(guessing_forms),
                         [](const ::testing::TestParamInfo<guessing_form>& form) {
                             return std::string(form.param.name);
                         });
#endif

} // namespace
