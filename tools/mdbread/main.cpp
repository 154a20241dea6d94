// The Access reader's helper: opens an Access file read-only through libmdb
// and writes what the program asks for to stdout, in a line format the
// program parses strictly. The program runs it as a separate process with a
// time limit, so a damaged file can crash or hang this helper, never the
// program.
//
//   rostario_mdbread tables <file>          the user tables
//   rostario_mdbread table <file> <name>    one table: columns, then rows
//
// Output (UTF-8, lines ending in LF, fields separated by TAB):
//   ROSMDB 1
//   T <name>                                 one per user table
//   C <jet type> <size> <name>               one per column, in definition order
//   R <field> <field> ...                    one per row, in stored order
//   END <rows read> <rows declared>          (END <tables> for the list)
// A field is N (Null), B0/B1, I<whole>, F<real>, D<days since 1899-12-30>,
// M<currency in ten-thousandths>, S<text> or X<hex bytes>. In names and
// texts a backslash, TAB, CR, LF and other control characters are written
// \\, \t, \r, \n and \xHH. A failure ends with "ERR <reason>" and exit code 1;
// the reason is in Japanese (UTF-8), as the program shows it to the planner.
#include <glib.h>  // before the library header, which wraps its includes as C
#include <mdbtools.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBool = 0x01, kByte = 0x02, kInt = 0x03, kLong = 0x04, kMoney = 0x05, kFloat = 0x06, kDouble = 0x07,
              kDateTime = 0x08, kBinary = 0x09, kText = 0x0A, kOle = 0x0B, kMemo = 0x0C;

std::string escaped(const char* s, size_t n)
{
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}
std::string escaped(const char* s) { return escaped(s, std::strlen(s)); }

// The file being read (its stream tells a read that failed).
MdbHandle* gOpen = nullptr;

// libmdb passes over a page it could not read (it reads as empty): a read
// that failed on the way marks the file's stream, and nothing read after
// it is trusted.
bool readFailed() { return gOpen && gOpen->f && gOpen->f->stream && std::ferror(gOpen->f->stream); }

constexpr char kUnreadable[] = "ディスクからの読み取りに失敗しました";

// A failure after a failed read is told as the read's.
[[noreturn]] void fail(const char* reason)
{
    if (readFailed()) reason = kUnreadable;
    std::printf("ERR\t%s\n", escaped(reason).c_str());
    std::fflush(stdout);
    std::exit(1);
}

// Before an answer is given as whole.
void checkReads()
{
    if (readFailed()) fail(kUnreadable);
}

// Whether the file's first page fails to read (the disk, not the file's
// contents).
bool firstPageUnreadable(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    char page[4096];
    const bool failed = std::fread(page, 1, sizeof page, f) < sizeof page && std::ferror(f);
    std::fclose(f);
    return failed;
}

// The library's open gives no reason when it fails, and it closes the file
// first: a read that failed in it looks like a file that is no Access
// database. So a failed open is tried once more after a read of the first
// page of our own: when that read fails, or the second open succeeds, a
// read failed; only a file that is refused twice on a disk that reads is
// no Access database (or one that cannot be opened).
MdbHandle* openFile(const char* path)
{
    MdbHandle* mdb = mdb_open(path, MDB_NOFLAGS);
    if (!mdb) {
        if (firstPageUnreadable(path)) fail(kUnreadable);
        if (MdbHandle* again = mdb_open(path, MDB_NOFLAGS)) {
            mdb_close(again);
            fail(kUnreadable);
        }
        fail("Access のデータベースではないか、ファイルを開けません");
    }
    gOpen = mdb;
    checkReads();
    if (!mdb_read_catalog(mdb, MDB_ANY)) fail("ファイルの表の一覧を読み取れません");
    checkReads();
    return mdb;
}

int listTables(const char* path)
{
    MdbHandle* mdb = openFile(path);
    int n = 0;
    std::printf("ROSMDB 1\n");
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entry)) continue;
        std::printf("T\t%s\n", escaped(entry->object_name).c_str());
        ++n;
    }
    checkReads();
    std::printf("END\t%d\n", n);
    mdb_close(mdb);
    return 0;
}

std::int64_t little(const unsigned char* p, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    if (n < 8 && (p[n - 1] & 0x80)) v |= ~std::uint64_t(0) << (8 * n);  // sign
    return static_cast<std::int64_t>(v);
}

std::string field(MdbHandle* mdb, MdbColumn* col, const MdbField& f, const char* bound, int boundLen)
{
    if (col->col_type == kBool) return f.is_null ? "B0" : "B1";  // the bit is the value
    if (f.is_null) return "N";
    const auto* p = static_cast<const unsigned char*>(f.value);
    char buf[64];
    switch (col->col_type) {
    case kByte:
        if (f.siz < 1) fail("バイト型の値が途中で切れています");
        std::snprintf(buf, sizeof buf, "I%u", p[0]);
        return buf;
    case kInt:
        if (f.siz < 2) fail("整数型の値が途中で切れています");
        std::snprintf(buf, sizeof buf, "I%" PRId64, little(p, 2));
        return buf;
    case kLong:
        if (f.siz < 4) fail("整数型の値が途中で切れています");
        std::snprintf(buf, sizeof buf, "I%" PRId64, little(p, 4));
        return buf;
    case kMoney:
        if (f.siz < 8) fail("通貨型の値が途中で切れています");
        std::snprintf(buf, sizeof buf, "M%" PRId64, little(p, 8));
        return buf;
    case kFloat: {
        if (f.siz < 4) fail("実数型の値が途中で切れています");
        float v;
        std::memcpy(&v, p, 4);
        std::snprintf(buf, sizeof buf, "F%.9g", static_cast<double>(v));
        return buf;
    }
    case kDouble:
    case kDateTime: {
        if (f.siz < 8) fail("実数型の値が途中で切れています");
        double v;
        std::memcpy(&v, p, 8);
        std::snprintf(buf, sizeof buf, "%c%.17g", col->col_type == kDouble ? 'F' : 'D', v);
        return buf;
    }
    case kText: {
        if (f.siz < 0 || f.siz > 4096) fail("テキスト型の値の長さが不正です");
        std::vector<char> out(static_cast<size_t>(f.siz) * 3 + 8);
        const int n = mdb_unicode2ascii(mdb, static_cast<const char*>(f.value), static_cast<size_t>(f.siz), out.data(),
                                        out.size());
        return "S" + escaped(out.data(), static_cast<size_t>(n));
    }
    case kMemo:
        return "S" + escaped(bound, static_cast<size_t>(boundLen));
    case kBinary: {
        std::string out = "X";
        for (int i = 0; i < f.siz; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", p[i]);
            out += buf;
        }
        return out;
    }
    case kOle:
        return "N";  // long binary values are not carried over
    default:
        return "S" + escaped(bound, static_cast<size_t>(boundLen));
    }
}

int dumpTable(const char* path, const char* name)
{
    MdbHandle* mdb = openFile(path);
    MdbCatalogEntry* entry = nullptr;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (mdb_is_user_table(e) && std::strcmp(e->object_name, name) == 0) entry = e;
    }
    if (!entry) fail("その名前の表がありません");
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) fail("表の定義を読み取れません");
    if (!mdb_read_columns(table)) fail("表の列を読み取れません");
    checkReads();
    const unsigned ncols = table->num_cols;
    if (!table->columns || table->columns->len != ncols) fail("表の列の一覧が壊れています");

    // Memos and the kinds read as text are bound; the rest is read from the
    // row itself.
    const size_t bindSize = 262144;
    mdb_set_bind_size(mdb, bindSize);
    std::vector<std::vector<char>> bound(ncols);
    std::vector<int> boundLen(ncols, 0);
    std::printf("ROSMDB 1\n");
    for (unsigned i = 0; i < ncols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
        std::printf("C\t%d\t%d\t%s\n", col->col_type, col->col_size, escaped(col->name).c_str());
        const int t = col->col_type;
        if (t == kMemo || !(t == kBool || t == kByte || t == kInt || t == kLong || t == kMoney || t == kFloat ||
                            t == kDouble || t == kDateTime || t == kText || t == kBinary || t == kOle)) {
            bound[i].assign(bindSize + 1, '\0');
            mdb_bind_column(table, static_cast<int>(i) + 1, bound[i].data(), &boundLen[i]);
        }
    }

    std::vector<MdbField> fields(ncols < 256 ? 256 : ncols + 1);
    unsigned long rows = 0;
    mdb_rewind_table(table);
    while (mdb_fetch_row(table)) {
        // The row just read lies on the page in the buffer: crack it again
        // for the values and the null mask.
        int start = 0;
        size_t size = 0;
        if (table->cur_row == 0 || mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &size) != 0)
            fail("行の位置を読み取れません");
        start &= 0x1fff;
        const int n = mdb_crack_row(table, start, size, fields.data());
        if (n < 0 || static_cast<unsigned>(n) < ncols) fail("行を読み取れません");
        std::string line = "R";
        for (unsigned i = 0; i < ncols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, fields[i].colnum));
            line += '\t';
            line += field(mdb, col, fields[i], bound[i].empty() ? "" : bound[i].data(), boundLen[i]);
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        ++rows;
    }
    checkReads();
    std::printf("END\t%lu\t%u\n", rows, table->num_rows);
    mdb_free_tabledef(table);
    mdb_close(mdb);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "tables") == 0) return listTables(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "table") == 0) return dumpTable(argv[2], argv[3]);
    std::fprintf(stderr, "usage: rostario_mdbread tables <file> | table <file> <name>\n");
    return 2;
}
