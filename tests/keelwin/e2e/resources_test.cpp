// The resources as compiled into Tessaron.exe: the two dialog templates,
// the About item's text, the icon's sizes and colours, the version and the
// manifest, read back from the program file.
#include "ui_probe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Control {
    std::wstring windowClass;
    std::wstring text;  // or "#<ordinal>" for a resource ordinal
    DWORD id, style, exStyle;
    short x, y, cx, cy;
    bool operator==(const Control&) const = default;
};

void PrintTo(const Control& c, std::ostream* os) {
    *os << "{" << std::string(c.windowClass.begin(), c.windowClass.end()) << " id " << c.id << " style 0x" << std::hex
        << c.style << " ex 0x" << c.exStyle << std::dec << " at " << c.x << "," << c.y << " size " << c.cx << "x"
        << c.cy << "}";
}

struct Dialog {
    DWORD style, exStyle;
    short cx, cy;
    std::wstring caption, font;
    WORD pointSize;
    std::vector<Control> controls;
};

// Reads DLGTEMPLATEEX and its DLGITEMTEMPLATEEX entries.
class TemplateReader {
public:
    explicit TemplateReader(const BYTE* data) : p_(data), start_(data) {}

    template <class T>
    T take() {
        T v;
        std::memcpy(&v, p_, sizeof(T));
        p_ += sizeof(T);
        return v;
    }
    // A string, or 0xFFFF and an ordinal.
    std::wstring text() {
        if (peekWord() == 0xFFFF) {
            take<WORD>();
            return L"#" + std::to_wstring(take<WORD>());
        }
        std::wstring s;
        for (WORD c; (c = take<WORD>()) != 0;) s += static_cast<wchar_t>(c);
        return s;
    }
    void alignDword() {
        while ((p_ - start_) % 4 != 0) ++p_;
    }
    void skip(std::size_t n) { p_ += n; }

private:
    WORD peekWord() const {
        WORD w;
        std::memcpy(&w, p_, sizeof w);
        return w;
    }
    const BYTE* p_;
    const BYTE* start_;
};

// Class names are not case-sensitive: here in lower case, with the
// predefined classes' ordinals named.
std::wstring className(const std::wstring& raw) {
    static const std::pair<const wchar_t*, const wchar_t*> ordinals[] = {
        {L"#128", L"button"}, {L"#129", L"edit"}, {L"#130", L"static"}};
    for (const auto& [ordinal, name] : ordinals)
        if (raw == ordinal) return name;
    std::wstring lower = raw;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    return lower;
}

const BYTE* resource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size = nullptr) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return nullptr;
    if (size != nullptr) *size = SizeofResource(module, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
}

Dialog readDialog(HMODULE module, int id) {
    const BYTE* data = resource(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (data == nullptr) return {};
    TemplateReader r(data);
    Dialog d{};
    EXPECT_EQ(r.take<WORD>(), 1);        // dlgVer
    EXPECT_EQ(r.take<WORD>(), 0xFFFF);   // extended template
    r.take<DWORD>();                     // helpID
    d.exStyle = r.take<DWORD>();
    d.style = r.take<DWORD>();
    const WORD count = r.take<WORD>();
    r.take<short>();
    r.take<short>();
    d.cx = r.take<short>();
    d.cy = r.take<short>();
    r.text();  // menu
    r.text();  // class
    d.caption = r.text();
    if (d.style & DS_SETFONT) {
        d.pointSize = r.take<WORD>();
        r.take<WORD>();
        r.take<BYTE>();
        r.take<BYTE>();
        d.font = r.text();
    }
    for (WORD i = 0; i < count; ++i) {
        r.alignDword();
        Control c{};
        r.take<DWORD>();  // helpID
        c.exStyle = r.take<DWORD>();
        c.style = r.take<DWORD>();
        c.x = r.take<short>();
        c.y = r.take<short>();
        c.cx = r.take<short>();
        c.cy = r.take<short>();
        c.id = r.take<DWORD>();
        c.windowClass = className(r.text());
        c.text = r.text();
        r.skip(r.take<WORD>());
        d.controls.push_back(c);
    }
    return d;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(probe::tessaronExe().c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module != nullptr) FreeLibrary(module);
    }
    HMODULE module = nullptr;
};

// The step, the bar, the times and what Cancel leaves behind, one under the
// other; Details and Cancel below them; the log box under the buttons,
// where folding it away shortens the dialog. Centred on the screen.
TEST_F(Resources, TheProgressDialogTemplate) {
    const Dialog d = readDialog(module, 102);
    EXPECT_EQ(d.caption, L"Tessaron");
    EXPECT_EQ(d.style, 0x90CA08CCu);
    EXPECT_EQ(d.style & DS_CENTER, static_cast<DWORD>(DS_CENTER));
    EXPECT_EQ(d.exStyle, 0x00040200u);
    EXPECT_EQ(d.cx, 328);
    EXPECT_EQ(d.cy, 190);
    EXPECT_EQ(d.font, L"MS Shell Dlg");
    EXPECT_EQ(d.pointSize, 8);
    // Static lines: no prefix (names may hold "&"), cut with an ellipsis.
    const DWORD line = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS;
    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    const std::vector<Control> expected = {
        {L"static", L"", 1002, line, 0, 7, 8, 314, 9},
        {L"msctls_progress32", L"", 1003, 0x50800000, WS_EX_CLIENTEDGE, 7, 20, 314, 13},
        {L"static", L"", 1005, line, 0, 7, 37, 314, 9},
        {L"static", L"", 1006, line, 0, 7, 48, 314, 9},
        {L"button", L"Show details", 1007, button, 0, 7, 62, 64, 14},
        {L"button", L"Pause", 1008, button, 0, 217, 62, 50, 14},
        {L"button", L"Cancel", IDCANCEL, button, 0, 271, 62, 50, 14},
        {L"edit", L"", 1004, 0x50B10804, WS_EX_CLIENTEDGE, 7, 83, 314, 100},
    };
    EXPECT_EQ(d.controls, expected);
}

TEST_F(Resources, TheAboutBoxTemplate) {
    const Dialog d = readDialog(module, 100);
    EXPECT_EQ(d.caption, L"About Tessaron");
    EXPECT_EQ(d.style, 0x80C800C8u);
    EXPECT_EQ(d.exStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_EQ(d.cx, 230);
    EXPECT_EQ(d.cy, 92);
    EXPECT_EQ(d.font, L"MS Shell Dlg");
    EXPECT_EQ(d.pointSize, 8);
    ASSERT_EQ(d.controls.size(), 4u);
    const Control& icon = d.controls[0];
    EXPECT_EQ(icon.windowClass, L"static");
    EXPECT_EQ(icon.style & SS_TYPEMASK, static_cast<DWORD>(SS_ICON));
    EXPECT_EQ(icon.text, L"#128");
    EXPECT_EQ((std::vector<short>{icon.x, icon.y, icon.cx, icon.cy}), (std::vector<short>{14, 14, 21, 20}));
    const Control& version = d.controls[1];
    EXPECT_EQ(version.text, L"Tessaron, Version 1.0");
    EXPECT_EQ(version.style & (SS_NOPREFIX | WS_GROUP), static_cast<DWORD>(SS_NOPREFIX | WS_GROUP));
    EXPECT_EQ((std::vector<short>{version.x, version.y, version.cx, version.cy}), (std::vector<short>{42, 14, 114, 8}));
    const short places[2][4] = {{41, 34, 114, 8}, {40, 53, 112, 8}};
    for (int i = 0; i < 2; ++i) {
        const Control& c = d.controls[2 + i];
        EXPECT_EQ(c.windowClass, L"static");
        EXPECT_FALSE(c.text.empty());
        EXPECT_EQ(c.style & WS_GROUP, static_cast<DWORD>(WS_GROUP));
        EXPECT_EQ((std::vector<short>{c.x, c.y, c.cx, c.cy}),
                  (std::vector<short>{places[i][0], places[i][1], places[i][2], places[i][3]}));
    }
    for (const Control& c : d.controls) EXPECT_EQ(c.id, 0xFFFFFFFFu);
}

TEST_F(Resources, TheAboutItemsText) {
    wchar_t text[64] = {};
    LoadStringW(module, 101, text, 64);
    EXPECT_STREQ(text, L"&About Tessaron");
}

TEST_F(Resources, TheIconInSixSizesEachIn256And32BitColour) {
    const BYTE* group = resource(module, MAKEINTRESOURCEW(128), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    WORD count = 0;
    std::memcpy(&count, group + 4, 2);
    std::set<std::pair<int, int>> images;  // size, bits per pixel
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = group + 6 + 14 * i;
        WORD bits = 0;
        std::memcpy(&bits, entry + 6, 2);
        images.emplace(entry[0] == 0 ? 256 : entry[0], bits);
    }
    std::set<std::pair<int, int>> expected;
    for (int size : {256, 64, 48, 32, 24, 16})
        for (int bits : {8, 32}) expected.emplace(size, bits);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(images, expected);
}

TEST_F(Resources, TheVersion) {
    DWORD size = 0;
    const BYTE* data = resource(module, MAKEINTRESOURCEW(1), RT_VERSION, &size);
    ASSERT_NE(data, nullptr);
    // VS_FIXEDFILEINFO follows its signature.
    const DWORD signature = 0xFEEF04BD;
    const BYTE* found = nullptr;
    for (DWORD i = 0; i + sizeof(VS_FIXEDFILEINFO) <= size; i += 4)
        if (std::memcmp(data + i, &signature, 4) == 0) {
            found = data + i;
            break;
        }
    ASSERT_NE(found, nullptr);
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, found, sizeof info);
    EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(info.dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(info.dwProductVersionLS, 0x00000001u);
}

TEST_F(Resources, TheManifest) {
    DWORD size = 0;
    const BYTE* data = resource(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24), &size);
    ASSERT_NE(data, nullptr);
    const std::string manifest(reinterpret_cast<const char*>(data), size);
    for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
                             ">true</dpiAware>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
