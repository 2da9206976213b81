#include "fuzz_support.h"
#include "field/gf256.h"
#include "report/log.h"
#include "platform/process.h"
#include "core/shamir.h"
#include "shareset/key_record.h"
#include "shareset/share_set.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fuzz {

void violation(const char* what, const std::string& detail) {
    std::fprintf(stderr, "\n*** nothing-lost check failed: %s\n%s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

void initOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        gf256::init();
        if (auto s = crypto::init(); !s) violation("crypto::init", s.error().text);
    });
}

Bytes Reader::bytes(std::size_t n) {
    const std::size_t have = static_cast<std::size_t>(end_ - p_);
    const std::size_t take = std::min(n, have);
    Bytes out(p_, p_ + take);
    p_ += take;
    return out;
}

std::string Reader::tokens(std::size_t maxCount, const std::vector<std::string>& alphabet) {
    const std::size_t count = u8() % (maxCount + 1);
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += alphabet[u8() % alphabet.size()];
    return out;
}

void Writer::tokens(const std::string& text, const std::vector<std::string>& alphabet) {
    std::vector<std::uint8_t> picks;
    for (std::size_t i = 0; i < text.size();) {
        // The longest token that fits, so that "Vesk" is one pick.
        std::size_t best = alphabet.size(), bestLen = 0;
        for (std::size_t t = 0; t < alphabet.size(); ++t) {
            const std::string& tok = alphabet[t];
            if (tok.size() > bestLen && text.compare(i, tok.size(), tok) == 0) best = t, bestLen = tok.size();
        }
        if (best == alphabet.size()) violation("Writer::tokens: text outside the alphabet", text);
        picks.push_back(static_cast<std::uint8_t>(best));
        i += bestLen;
    }
    u8(static_cast<std::uint8_t>(picks.size()));
    for (auto p : picks) u8(p);
}

const std::vector<std::string>& nameAlphabet() {
    static const std::vector<std::string> a{"a", "b", "x", "Z", "0", "7", ".", "_", "-", " ", "\xc3\xa9", "Vesk"};
    return a;
}

const std::vector<std::string>& folderAlphabet() {
    static const std::vector<std::string> a{"Vesk", "1", "2", "3", "_", ".", "a", "b", "x", "/", "\\", "..", "vesk", "\xc3\xa9", " ", "9"};
    return a;
}

Layout readLayout(Reader& r) {
    Layout l;
    l.name = r.tokens(16, nameAlphabet());
    for (Slot& s : l.slots) {
        s.mode = static_cast<Slot::Mode>(r.u8() % 3);
        if (s.mode == Slot::File) s.content = r.bytes(r.u16());
    }
    return l;
}

void writeLayout(Writer& w, const Layout& l) {
    w.tokens(l.name, nameAlphabet());
    for (const Slot& s : l.slots) {
        w.u8(s.mode);
        if (s.mode == Slot::File) {
            w.u16(static_cast<std::uint16_t>(s.content.size()));
            w.bytes(s.content);
        }
    }
}

fs::path pathOf(const std::string& utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string textOf(const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

void writeBytes(const fs::path& p, ConstByteSpan data) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!f) violation("the harness could not write a file", textOf(p));
}

void materialise(const Layout& l) {
    const std::string noDots = share_set::FileNameNoDots(l.name);
    for (int n = 1; n <= fuzz::kShares; ++n) {
        const std::string folder = share_set::folderName(n, noDots);
        for (auto [kind, slot] : {std::pair{share_set::Kind::Key, Layout::keySlot(n)},
                                  std::pair{share_set::Kind::File, Layout::fileSlot(n)}}) {
            const Slot& s = l.slots[static_cast<std::size_t>(slot)];
            if (s.mode == Slot::Absent) continue;
            std::error_code ec;
            fs::create_directories(pathOf(folder), ec);
            const fs::path p = pathOf(share_set::sharePath(folder, kind, n, l.name));
            if (s.mode == Slot::Folder)
                fs::create_directories(p, ec);
            else
                writeBytes(p, s.content);
        }
    }
}

namespace {

Bytes slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

Picture picture(const fs::path& root) {
    Picture out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = textOf(fs::relative(it->path(), root));
        if (it->is_directory())
            out[rel] = {true, {}};
        else
            out[rel] = {false, slurp(it->path())};
    }
    if (ec) violation("the harness could not list its folder", ec.message());
    return out;
}

std::string describeDifference(const Picture& before, const Picture& after) {
    std::ostringstream s;
    for (const auto& [k, v] : before) {
        auto it = after.find(k);
        if (it == after.end())
            s << "  gone: " << k << "\n";
        else if (it->second != v)
            s << "  changed: " << k << "\n";
    }
    for (const auto& [k, v] : after)
        if (!before.count(k)) s << "  new: " << k << (v.first ? "/" : "") << "\n";
    return s.str();
}

void removeAll(const fs::path& p) {
    std::error_code ec;
    // A read-only file cannot be removed on Windows until it is writable.
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(p, ec);
}

Scratch& Scratch::get() {
    static Scratch s;
    return s;
}

Scratch::Scratch() {
    fs::path base;
    if (const char* w = std::getenv("TESSARON_FUZZ_WORK"); w && *w)
        base = w;
    else
        base = fs::temp_directory_path();
    std::uint8_t r[6];
    if (auto s = crypto::randomBytes(r); !s) violation("random", s.error().text);
    path_ = base / ("tessaron-fuzz-" + toHex(r));
    fs::create_directories(path_);
    path_ = fs::canonical(path_);
}

Scratch::~Scratch() {
    std::error_code ec;
    fs::current_path(path_.parent_path(), ec);
    removeAll(path_);
}

void Scratch::reset() {
    fs::current_path(path_.parent_path());
    removeAll(path_);
    fs::create_directories(path_);
    fs::current_path(path_);
}

LogCapture::LogCapture() : entries_(std::make_shared<std::vector<std::string>>()) {
    auto sink = entries_;
    tlog::setTool(tlog::Logger([sink](std::string_view e) { sink->emplace_back(e); },
                               [] { return tlog::CalendarStamp{2024, 1, 2, 3, 4, 5}; },
                               [](int code) { throw FatalExit{code}; }));
}

LogCapture::~LogCapture() {
    tlog::setTool(tlog::Logger([](std::string_view) {}, [] { return tlog::CalendarStamp{2000, 1, 1, 0, 0, 0}; },
                               [](int code) { platform::exitProcess(code); }));
}

std::string LogCapture::lastMessage() const {
    if (entries_->empty()) return {};
    const std::string& e = entries_->back();
    return e.size() >= 20 ? e.substr(20) : e;
}

void LogCapture::checkWellFormed() const {
    for (const std::string& e : *entries_) {
        FUZZ_CHECK(e.size() > 20 && e.compare(0, 20, "2024/01/02 03:04:05 ") == 0, e);
        FUZZ_CHECK(e.back() == '\n', e);
    }
}

std::optional<Bytes> readRegular(const fs::path& p, std::uint64_t maxSize) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    const auto size = fs::file_size(p, ec);
    if (ec || size > maxSize) return std::nullopt;
    return slurp(p);
}

bool RecordView::tooShort() const { return record.size() < share_set::record::kUsedSize; }
ConstByteSpan RecordView::key() const { return ConstByteSpan(record).subspan(share_set::record::kKeyOffset, crypto::kKeySize); }
ConstByteSpan RecordView::nonce() const {
    return ConstByteSpan(record).subspan(share_set::record::kNonceOffset, crypto::kNonceSize);
}
ConstByteSpan RecordView::origHash() const {
    return ConstByteSpan(record).subspan(share_set::record::kHashOffset, crypto::kDigestSize);
}
ConstByteSpan RecordView::encryptedHash() const {
    return ConstByteSpan(record).subspan(share_set::record::kEncryptedHashOffset, crypto::kDigestSize);
}

std::optional<RecordView> combineRecord(const Bytes& first, const Bytes& second) {
    auto secret = shamir::Combine({first, second});
    if (!secret) return std::nullopt;
    return RecordView{std::move(*secret)};
}

PairOutcome tryPair(const RecordView& rec, const Bytes& first, const Bytes& second) {
    PairOutcome o;
    auto combined = shamir::Combine({first, second});
    if (!combined) return o;
    o.combined = true;
    if (!std::ranges::equal(crypto::sha256(*combined), rec.encryptedHash())) return o;
    o.encryptedHashMatches = true;
    auto plain = crypto::open(rec.key(), rec.nonce(), *combined);
    if (!plain) return o;
    o.opened = true;
    if (!std::ranges::equal(crypto::sha256(*plain), rec.origHash())) return o;
    o.plainHashMatches = true;
    o.plain = std::move(*plain);
    return o;
}

}  // namespace fuzz
