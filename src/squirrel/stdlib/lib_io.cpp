// Streams (blob and file), and the io functions dofile, loadfile and
// writeclosuretofile.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "squirrel/sqstdlib.h"
#include "squirrel/stdlib/blob_buffer.h"
#include "squirrel/stdlib/lib_common.h"

using namespace squirrel;

namespace sqstd {
namespace {

// Type tags: the addresses identify the classes.
char kBlobTag;
char kFileTag;
constexpr const SQChar* kBlobRegistryKey = "std_blob";
constexpr const SQChar* kFileRegistryKey = "std_file";

// Interface behind both script classes. An instance's user pointer holds a Stream*, so casts to or
// from SQUserPointer have to go through Stream*, not through the derived type.
class Stream {
 public:
  virtual ~Stream() = default;
  virtual size_t Read(void* dst, size_t n) = 0;
  virtual size_t Write(const void* src, size_t n) = 0;
  virtual bool Seek(int64_t offset, char origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Len() = 0;
  virtual bool Eos() = 0;
  virtual bool Flush() = 0;
};

// Memory stream. The buffer is public because indexing, resizing, swapping and cloning work on it
// directly. Write hands n back unchanged, so the stream methods see no short count from a blob.
class BlobStream final : public Stream {
 public:
  explicit BlobStream(size_t size) : buf(size) {}
  size_t Read(void* dst, size_t n) override { return buf.Read(dst, n); }
  size_t Write(const void* src, size_t n) override {
    buf.Write(src, n);
    return n;
  }
  bool Seek(int64_t offset, char origin) override { return buf.Seek(offset, origin); }
  int64_t Tell() override { return static_cast<int64_t>(buf.tell()); }
  int64_t Len() override { return static_cast<int64_t>(buf.len()); }
  bool Eos() override { return buf.eos(); }
  bool Flush() override { return true; }

  BlobBuffer buf;
};

// Wraps a C FILE*. With owns set the destructor closes it; the standard streams pass false so that
// a dying script object does not close stdout for the whole process. A null handle reads and
// writes nothing and counts as at its end.
class FileStream final : public Stream {
 public:
  FileStream(FILE* f, bool owns) : f_(f), owns_(owns) {}
  ~FileStream() override {
    if (f_ && owns_) std::fclose(f_);
  }
  size_t Read(void* dst, size_t n) override { return f_ ? std::fread(dst, 1, n, f_) : 0; }
  size_t Write(const void* src, size_t n) override { return f_ ? std::fwrite(src, 1, n, f_) : 0; }
  bool Seek(int64_t offset, char origin) override {
    if (!f_) return false;
    int whence = origin == 'b' ? SEEK_SET : origin == 'c' ? SEEK_CUR : SEEK_END;
    return std::fseek(f_, static_cast<long>(offset), whence) == 0;
  }
  int64_t Tell() override { return f_ ? static_cast<int64_t>(std::ftell(f_)) : -1; }
  int64_t Len() override {
    if (!f_) return 0;
    long here = std::ftell(f_);
    if (here < 0 || std::fseek(f_, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(f_);
    // Go back to the saved position, since Eos calls this on each check and the next read must
    // continue where it was.
    std::fseek(f_, here, SEEK_SET);
    return end < 0 ? 0 : static_cast<int64_t>(end);
  }
  // At or past the last byte, whether or not a read has failed yet.
  bool Eos() override {
    if (!f_) return true;
    long here = std::ftell(f_);
    // In a 10-byte file, position 10 is the end even before a read fails. A position that ftell
    // cannot give also counts as the end, so a read loop stops.
    return here < 0 || static_cast<int64_t>(here) >= Len();
  }
  bool Flush() override { return f_ && std::fflush(f_) == 0; }

 private:
  FILE* f_;
  bool owns_;
};

// Release hook set by Attach. The virtual destructor makes the delete reach FileStream, which
// closes an owned file.
SQInteger ReleaseStream(SQUserPointer p, SQInteger) {
  delete static_cast<Stream*>(p);
  return 1;
}

// Fits a 64-bit length or position into the script's integer: 3000000000 becomes 2147483647, and a
// negative value becomes -1, the mark of a failed Tell.
SQInteger ClampLen(int64_t n) {
  if (n > 0x7FFFFFFF) return 0x7FFFFFFF;
  if (n < 0) return -1;
  return static_cast<SQInteger>(n);
}

// The stream behind `this`, or null after throwing.
Stream* SelfStream(HSQUIRRELVM v) {
  if (!InstanceHasTag(v, 1, &kBlobTag) && !InstanceHasTag(v, 1, &kFileTag)) {
    sq_throwerror(v, "invalid type tag");
    return nullptr;
  }
  SQUserPointer p = nullptr;
  // The pointer is null when no constructor attached a stream, for example in a derived script
  // class that does not call the base constructor.
  if (SQ_FAILED(sq_getinstanceup(v, 1, &p, nullptr)) || !p) {
    sq_throwerror(v, "the stream is invalid");
    return nullptr;
  }
  return static_cast<Stream*>(p);
}

// Returns null without throwing, so each caller picks its own error. The downcast to BlobStream
// rests on the tag check.
BlobStream* BlobAt(HSQUIRRELVM v, SQInteger idx) {
  if (!InstanceHasTag(v, idx, &kBlobTag)) return nullptr;
  SQUserPointer p = nullptr;
  if (SQ_FAILED(sq_getinstanceup(v, idx, &p, nullptr)) || !p) return nullptr;
  return static_cast<BlobStream*>(static_cast<Stream*>(p));
}

BlobStream* SelfBlob(HSQUIRRELVM v) {
  BlobStream* b = BlobAt(v, 1);
  if (!b) sq_throwerror(v, "invalid type tag");
  return b;
}

// Attaches stream to the instance at idx (which must carry tag); the instance
// deletes it when it dies. A constructor called on something else (through
// call() with a foreign `this`) is refused instead of leaking the stream.
// A clone may start out sharing its original's pointer: keep_old leaves the
// previous pointer alone.
bool Attach(HSQUIRRELVM v, SQInteger idx, Stream* stream, SQUserPointer tag, bool keep_old = false) {
  SQUserPointer old = nullptr;
  if (!InstanceHasTag(v, idx, tag) || SQ_FAILED(sq_getinstanceup(v, idx, &old, nullptr)) ||
      SQ_FAILED(sq_setinstanceup(v, idx, stream))) {
    // Attach owns stream from the call on, so callers must not delete it after a false return.
    delete stream;
    sq_throwerror(v, "invalid type tag");
    return false;
  }
  sq_setreleasehook(v, idx, ReleaseStream);
  // A constructor run again on the same instance replaces its stream, and the earlier one is freed
  // here.
  if (!keep_old) delete static_cast<Stream*>(old);
  return true;
}

// Pushes a new blob instance holding bytes; null when the class is missing.
BlobStream* PushNewBlob(HSQUIRRELVM v, const uint8_t* bytes, size_t n) {
  if (!PushRegistryClass(v, kBlobRegistryKey)) return nullptr;
  if (SQ_FAILED(sq_createinstance(v, -1))) {
    sq_pop(v, 1);
    return nullptr;
  }
  sq_remove(v, -2);
  auto* b = new BlobStream(n);
  // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
  if (n) std::memcpy(b->buf.data(), bytes, n);
  if (!Attach(v, -1, b, &kBlobTag)) {
    sq_pop(v, 1);
    return nullptr;
  }
  return b;
}

// Reads the optional origin, a character code such as 101 for 'e'; without the argument it is 'b'.
// The full integer is compared before narrowing, so 354, which would narrow to 98 ('b'), is
// refused. Callers must test ok before using the result.
char OriginArg(HSQUIRRELVM v, SQInteger idx, bool* ok) {
  *ok = true;
  if (sq_gettop(v) < idx) return 'b';
  SQInteger o = 0;
  sq_getinteger(v, idx, &o);
  if (o != 'b' && o != 'c' && o != 'e') *ok = false;
  return static_cast<char>(o);
}

// --- methods of every stream ------------------------------------------------

SQInteger stream_readblob(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  SQInteger want = 0;
  sq_getinteger(v, 2, &want);
  if (want < 0) return sq_throwerror(v, "invalid size");
  // Read in pieces so that a huge request on a short stream allocates only
  // what the stream really holds.
  std::vector<uint8_t> bytes;
  size_t left = static_cast<size_t>(want);
  while (left > 0) {
    size_t chunk = left < 65536 ? left : 65536;
    size_t at = bytes.size();
    bytes.resize(at + chunk);
    size_t got = s->Read(bytes.data() + at, chunk);
    bytes.resize(at + got);
    // A short piece means the stream has run out. Asking for 100000 of 70000 bytes reads 65536,
    // then 4464 of the 34464 left, and stops with 70000.
    if (got < chunk) break;
    left -= got;
  }
  // A stream already at its end gives an empty blob, not an error. This needs the blob class in
  // the registry, so readblob on a file fails until sqstd_register_bloblib has run.
  if (!PushNewBlob(v, bytes.data(), bytes.size())) return sq_throwerror(v, "blob class missing");
  return 1;
}

SQInteger stream_readn(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  SQInteger code = 0;
  sq_getinteger(v, 2, &code);
  size_t size = NumberCodeSize(static_cast<char>(code));
  // The narrowed code was looked up above, so the range test on the full integer is what refuses
  // 361, which narrows to 105.
  if (size == 0 || code < 0 || code > 0xFF) return sq_throwerror(v, "invalid format");
  uint8_t raw[8];
  // raw has 8 bytes, so NumberCodeSize must not return more than that. Fewer bytes than the code
  // needs is an error, never a partial number.
  if (s->Read(raw, size) != size) return sq_throwerror(v, "io error");
  StreamNumber n;
  DecodeNumber(static_cast<char>(code), raw, &n);
  if (n.is_float) sq_pushfloat(v, n.f);
  else sq_pushinteger(v, n.i);
  return 1;
}

SQInteger stream_writeblob(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  BlobStream* src = BlobAt(v, 2);
  if (!src) return sq_throwerror(v, "invalid parameter");
  // Copy first: a blob may be written into itself.
  std::vector<uint8_t> bytes(src->buf.data(), src->buf.data() + src->buf.len());
  if (s->Write(bytes.data(), bytes.size()) != bytes.size()) return sq_throwerror(v, "io error");
  return 0;
}

SQInteger stream_writen(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  SQInteger code = 0;
  sq_getinteger(v, 3, &code);
  size_t size = NumberCodeSize(static_cast<char>(code));
  if (size == 0 || code < 0 || code > 0xFF) return sq_throwerror(v, "invalid format");
  // An integer is fetched as an integer, since a single-precision float would turn 16777217 into
  // 16777216. is_float tells EncodeNumber which of the two values was filled.
  bool is_float = sq_gettype(v, 2) == OT_FLOAT;
  SQInteger i = 0;
  SQFloat f = 0;
  if (is_float) sq_getfloat(v, 2, &f);
  else sq_getinteger(v, 2, &i);
  uint8_t raw[8];
  EncodeNumber(static_cast<char>(code), i, f, is_float, raw);
  if (s->Write(raw, size) != size) return sq_throwerror(v, "io error");
  return 0;
}

SQInteger stream_seek(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  SQInteger off = 0;
  sq_getinteger(v, 2, &off);
  bool ok;
  char origin = OriginArg(v, 3, &ok);
  if (!ok) return sq_throwerror(v, "invalid origin");
  sq_pushinteger(v, s->Seek(off, origin) ? 0 : -1);
  return 1;
}

SQInteger stream_tell(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  sq_pushinteger(v, ClampLen(s->Tell()));
  return 1;
}

SQInteger stream_len(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  sq_pushinteger(v, ClampLen(s->Len()));
  return 1;
}

SQInteger stream_eos(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  sq_pushbool(v, s->Eos() ? SQTrue : SQFalse);
  return 1;
}

SQInteger stream_flush(HSQUIRRELVM v) {
  Stream* s = SelfStream(v);
  if (!s) return SQ_ERROR;
  if (s->Flush()) sq_pushinteger(v, 1);
  else sq_pushnull(v);
  return 1;
}

// Entries shared by the blob and file tables. Counts include `this`: 2 means exactly one argument,
// -2 at least one. The mask has a letter per stack slot, x for an instance, n for a number.
// Guarded turns a failed allocation in these natives into a script error.
#define STREAM_METHODS                                          \
  {"readblob", Guarded<stream_readblob>, 2, "xn"},                       \
  {"readn", Guarded<stream_readn>, 2, "xn"},                             \
  {"writeblob", Guarded<stream_writeblob>, -2, "xx"},                    \
  {"writen", Guarded<stream_writen>, 3, "xnn"},                          \
  {"seek", Guarded<stream_seek>, -2, "xnn"},                             \
  {"tell", Guarded<stream_tell>, 1, "x"},                                \
  {"len", Guarded<stream_len>, 1, "x"},                                  \
  {"eos", Guarded<stream_eos>, 1, "x"},                                  \
  {"flush", Guarded<stream_flush>, 1, "x"}

// --- blob ---------------------------------------------------------------------

SQInteger blob_constructor(HSQUIRRELVM v) {
  SQInteger size = 0;
  if (sq_gettop(v) >= 2) sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "cannot create blob with negative size");
  return Attach(v, 1, new BlobStream(static_cast<size_t>(size)), &kBlobTag) ? 0 : SQ_ERROR;
}

SQInteger blob_resize(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  SQInteger size = 0;
  sq_getinteger(v, 2, &size);
  if (size < 0) return sq_throwerror(v, "negative size");
  b->buf.Resize(static_cast<size_t>(size));
  return 0;
}

SQInteger blob_swap2(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  b->buf.Swap2();
  return 0;
}

SQInteger blob_swap4(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  b->buf.Swap4();
  return 0;
}

// The message a missing index gives everywhere else in the language.
SQInteger NoSuchIndex(HSQUIRRELVM v, SQInteger idx) {
  sq_tostring(v, idx);
  const SQChar* text = "";
  sq_getstring(v, -1, &text);
  // text points into the string sq_tostring pushed, so the message has to be built before the pop.
  std::string msg = std::string("the index '") + text + "' does not exist";
  sq_pop(v, 1);
  return Throw(v, msg);
}

SQInteger blob__set(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  if (sq_gettype(v, 2) != OT_INTEGER) return NoSuchIndex(v, 2);
  SQInteger idx = 0, val = 0;
  sq_getinteger(v, 2, &idx);
  if (sq_gettype(v, 3) != OT_INTEGER && sq_gettype(v, 3) != OT_FLOAT)
    return sq_throwerror(v, "integer expected");
  sq_getinteger(v, 3, &val);
  // The value keeps its low 8 bits: 300 is stored as 44 and -1 as 255. A negative index is stopped
  // before the cast makes it a huge offset.
  if (idx < 0 || !b->buf.Set(static_cast<size_t>(idx), static_cast<uint8_t>(val))) return NoSuchIndex(v, 2);
  sq_push(v, 3);
  return 1;
}

SQInteger blob__get(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  if (sq_gettype(v, 2) != OT_INTEGER) return NoSuchIndex(v, 2);
  SQInteger idx = 0;
  sq_getinteger(v, 2, &idx);
  uint8_t byte = 0;
  if (idx < 0 || !b->buf.Get(static_cast<size_t>(idx), &byte)) return NoSuchIndex(v, 2);
  sq_pushinteger(v, byte);
  return 1;
}

// Step function of foreach: null asks for the first index, an index for the one after it, and a
// null answer ends the loop. For two bytes the calls go null to 0, 0 to 1, 1 to null. The length
// is read anew each step, so shrinking the blob inside the loop ends it early.
SQInteger blob__nexti(HSQUIRRELVM v) {
  BlobStream* b = SelfBlob(v);
  if (!b) return SQ_ERROR;
  SQInteger next = 0;
  if (sq_gettype(v, 2) == OT_INTEGER) {
    SQInteger prev = 0;
    sq_getinteger(v, 2, &prev);
    next = prev + 1;
  } else if (sq_gettype(v, 2) != OT_NULL) {
    return sq_throwerror(v, "internal error (_nexti) wrong argument type");
  }
  if (next >= 0 && static_cast<size_t>(next) < b->buf.len()) sq_pushinteger(v, next);
  else sq_pushnull(v);
  return 1;
}

SQInteger blob__typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "blob", -1);
  return 1;
}

SQInteger blob__cloned(HSQUIRRELVM v) {
  BlobStream* src = BlobAt(v, 2);
  if (!src) return sq_throwerror(v, "invalid type tag");
  auto* copy = new BlobStream(0);
  copy->buf = src->buf;
  SQUserPointer current = nullptr;
  sq_getinstanceup(v, 1, &current, nullptr);
  // If the clone still holds the original's pointer, Attach must not delete it, because the
  // original goes on using that stream. Any other earlier pointer is the clone's own and is freed.
  return Attach(v, 1, copy, &kBlobTag, current == static_cast<Stream*>(src)) ? 0 : SQ_ERROR;
}

const LibFunction kBlobMethods[] = {
    {"constructor", Guarded<blob_constructor>, -1, "xn"},
    {"resize", Guarded<blob_resize>, 2, "xn"},
    {"swap2", Guarded<blob_swap2>, 1, "x"},
    {"swap4", Guarded<blob_swap4>, 1, "x"},
    {"_set", Guarded<blob__set>, 3, "x.."},
    {"_get", Guarded<blob__get>, 2, "x."},
    {"_nexti", Guarded<blob__nexti>, 2, "x."},
    {"_typeof", Guarded<blob__typeof>, 1, "x"},
    {"_cloned", Guarded<blob__cloned>, 2, "xx"},
    STREAM_METHODS,
};

// Global byte-order helpers of the blob library.
SQInteger g_castf2i(HSQUIRRELVM v) {
  SQFloat f = 0;
  sq_getfloat(v, 2, &f);
  // Reinterprets the bits, with no numeric conversion: 1.0 gives 1065353216.
  sq_pushinteger(v, static_cast<SQInteger>(FloatBits(f)));
  return 1;
}

SQInteger g_casti2f(HSQUIRRELVM v) {
  SQInteger i = 0;
  sq_getinteger(v, 2, &i);
  sq_pushfloat(v, BitsFloat(static_cast<uint32_t>(i)));
  return 1;
}

SQInteger g_swap2(HSQUIRRELVM v) {
  SQInteger i = 0;
  sq_getinteger(v, 2, &i);
  // Only the low 16 bits take part, and the result is those two bytes swapped.
  sq_pushinteger(v, Swap16(static_cast<uint16_t>(i)));
  return 1;
}

SQInteger g_swap4(HSQUIRRELVM v) {
  SQInteger i = 0;
  sq_getinteger(v, 2, &i);
  sq_pushinteger(v, static_cast<SQInteger>(Swap32(static_cast<uint32_t>(i))));
  return 1;
}

SQInteger g_swapfloat(HSQUIRRELVM v) {
  SQFloat f = 0;
  sq_getfloat(v, 2, &f);
  sq_pushfloat(v, BitsFloat(Swap32(FloatBits(f))));
  return 1;
}

const LibFunction kBlobGlobals[] = {
    {"castf2i", Guarded<g_castf2i>, 2, ".n"},
    {"casti2f", Guarded<g_casti2f>, 2, ".n"},
    {"swap2", Guarded<g_swap2>, 2, ".n"},
    {"swap4", Guarded<g_swap4>, 2, ".n"},
    {"swapfloat", Guarded<g_swapfloat>, 2, ".n"},
};

// --- file ---------------------------------------------------------------------

bool ValidMode(const char* mode) {
  // fopen's own modes only: r, w or a, then any of "+bt".
  if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
  // An empty mode has already failed the test above, so mode + 1 stays inside the string.
  for (const char* p = mode + 1; *p; ++p) {
    if (*p != '+' && *p != 'b' && *p != 't') return false;
  }
  // One letter and three modifiers at most: "r+bt" passes, "r++bt" does not.
  return std::strlen(mode) <= 4;
}

SQInteger file_constructor(HSQUIRRELVM v) {
  const SQChar* path = nullptr;
  const SQChar* mode = "r";
  if (sq_gettype(v, 2) != OT_STRING) return sq_throwerror(v, "wrong parameter");
  sq_getstring(v, 2, &path);
  if (sq_gettop(v) >= 3) sq_getstring(v, 3, &mode);
  if (!ValidMode(mode)) return sq_throwerror(v, "invalid file mode");
  FILE* f = std::fopen(path, mode);
  if (!f) return sq_throwerror(v, "cannot open file");
  // The stream owns f, so a refused Attach closes the file as it deletes the stream.
  return Attach(v, 1, new FileStream(f, true), &kFileTag) ? 0 : SQ_ERROR;
}

SQInteger file__typeof(HSQUIRRELVM v) {
  sq_pushstring(v, "file", -1);
  return 1;
}

const LibFunction kFileMethods[] = {
    {"constructor", Guarded<file_constructor>, -2, "xss"},
    {"_typeof", Guarded<file__typeof>, 1, "x"},
    STREAM_METHODS,
};

// --- script files -------------------------------------------------------------

SQSTDSCRIPTREADER g_reader = nullptr;
// Passed back to g_reader untouched and not freed here. Both globals are shared by the VMs of the
// process.
void* g_reader_user = nullptr;

bool ReadFromDisk(const SQChar* path, std::vector<unsigned char>* bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bytes->clear();
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  // fread returns 0 at the end and on an error alike; ferror tells them apart and must run before
  // fclose.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

struct ByteCursor {
  const std::vector<unsigned char>* bytes;
  size_t pos;
};

SQInteger ReadBytes(SQUserPointer user, SQUserPointer dst, SQInteger size) {
  auto* c = static_cast<ByteCursor*>(user);
  if (size <= 0) return 0;
  // pos never passes the size, because take is capped by left, so this cannot wrap. With 10 bytes
  // and pos 8, a request for 4 copies 2 and returns -1.
  size_t left = c->bytes->size() - c->pos;
  size_t take = static_cast<size_t>(size) < left ? static_cast<size_t>(size) : left;
  std::memcpy(dst, c->bytes->data() + c->pos, take);
  c->pos += take;
  // A short read is an error for the reader of compiled closures.
  return take == static_cast<size_t>(size) ? size : -1;
}

// Write callback for sq_writeclosure: the full size on success, -1 on a short write, and 0 when
// there is nothing to write.
SQInteger WriteToFile(SQUserPointer user, SQUserPointer src, SQInteger size) {
  if (size <= 0) return 0;
  return std::fwrite(src, 1, static_cast<size_t>(size), static_cast<FILE*>(user)) == static_cast<size_t>(size)
             ? size
             : -1;
}

SQInteger io_loadfile(HSQUIRRELVM v) {
  const SQChar* path = nullptr;
  sq_getstring(v, 2, &path);
  SQBool printerror = SQFalse;
  if (sq_gettop(v) >= 3) sq_getbool(v, 3, &printerror);
  if (SQ_FAILED(sqstd_loadfile(v, path, printerror))) return SQ_ERROR;
  return 1;
}

SQInteger io_dofile(HSQUIRRELVM v) {
  const SQChar* path = nullptr;
  sq_getstring(v, 2, &path);
  SQBool printerror = SQFalse;
  if (sq_gettop(v) >= 3) sq_getbool(v, 3, &printerror);
  sq_push(v, 1);  // the caller's `this` becomes the script's
  if (SQ_FAILED(sqstd_dofile(v, path, SQTrue, printerror))) return SQ_ERROR;
  return 1;
}

SQInteger io_writeclosuretofile(HSQUIRRELVM v) {
  const SQChar* path = nullptr;
  sq_getstring(v, 2, &path);
  sq_push(v, 3);
  SQRESULT r = sqstd_writeclosuretofile(v, path);
  sq_pop(v, 1);
  return SQ_FAILED(r) ? SQ_ERROR : 0;
}

const LibFunction kIoGlobals[] = {
    {"loadfile", Guarded<io_loadfile>, -2, ".sb"},
    {"dofile", Guarded<io_dofile>, -2, ".sb"},
    {"writeclosuretofile", Guarded<io_writeclosuretofile>, 3, ".sc"},
};

void PushStdStream(HSQUIRRELVM v, const SQChar* name, FILE* f) {
  SQInteger top = sq_gettop(v);
  sq_pushstring(v, name, -1);
  // Without the class the slot is left out and no error is raised; resetting the top also drops
  // the name already pushed.
  if (!PushRegistryClass(v, kFileRegistryKey) || SQ_FAILED(sq_createinstance(v, -1))) {
    sq_settop(v, top);
    return;
  }
  sq_remove(v, -2);
  if (!Attach(v, -1, new FileStream(f, false), &kFileTag)) {
    sq_settop(v, top);
    return;
  }
  sq_newslot(v, -3, SQFalse);
}

}  // namespace
}  // namespace sqstd

namespace squirrel {

using namespace sqstd;

SQRESULT sqstd_register_bloblib(HSQUIRRELVM v) {
  RegisterClass(v, "blob", kBlobRegistryKey, &kBlobTag, kBlobMethods, sizeof kBlobMethods / sizeof kBlobMethods[0]);
  RegisterFunctions(v, kBlobGlobals);
  return SQ_OK;
}

// Leaves the new blob on the stack and returns its bytes, zeroed. The memory belongs to the blob:
// the caller must not free it or use it after the instance dies.
SQUserPointer sqstd_createblob(HSQUIRRELVM v, SQInteger size) {
  if (size < 0) return nullptr;
  std::vector<uint8_t> zeros(static_cast<size_t>(size), 0);
  BlobStream* b = PushNewBlob(v, zeros.data(), zeros.size());
  return b ? b->buf.data() : nullptr;
}

SQRESULT sqstd_getblob(HSQUIRRELVM v, SQInteger idx, SQUserPointer* ptr) {
  BlobStream* b = BlobAt(v, idx);
  if (!b) return sq_throwerror(v, "not a blob");
  *ptr = b->buf.data();
  return SQ_OK;
}

SQInteger sqstd_getblobsize(HSQUIRRELVM v, SQInteger idx) {
  BlobStream* b = BlobAt(v, idx);
  return b ? ClampLen(static_cast<int64_t>(b->buf.len())) : -1;
}

SQRESULT sqstd_register_iolib(HSQUIRRELVM v) {
  SQInteger top = sq_gettop(v);
  RegisterClass(v, "file", kFileRegistryKey, &kFileTag, kFileMethods, sizeof kFileMethods / sizeof kFileMethods[0]);
  RegisterFunctions(v, kIoGlobals);
  // These calls look the file class up in the registry, so they have to follow RegisterClass.
  PushStdStream(v, "stdout", stdout);
  PushStdStream(v, "stdin", stdin);
  PushStdStream(v, "stderr", stderr);
  sq_settop(v, top);
  return SQ_OK;
}

// A null reader goes back to reading from disk. user is kept as a bare pointer, so what it points
// to must last as long as the reader uses it.
void sqstd_setscriptreader(SQSTDSCRIPTREADER reader, void* user) {
  g_reader = reader;
  g_reader_user = user;
}

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror) {
  if (!filename) return sq_throwerror(v, "cannot open the file");
  std::vector<unsigned char> bytes;
  bool ok = g_reader ? g_reader(g_reader_user, filename, &bytes) : ReadFromDisk(filename, &bytes);
  if (!ok) return sq_throwerror(v, "cannot open the file");
  uint16_t tag = SQ_BYTECODE_STREAM_TAG;
  // Compiled closures are told from source by their first two bytes, low byte of the tag first.
  // The bytes are compared singly, so the host's byte order does not matter. A file shorter than
  // two bytes is taken as source.
  if (bytes.size() >= 2 && bytes[0] == static_cast<unsigned char>(tag & 0xFF) &&
      bytes[1] == static_cast<unsigned char>(tag >> 8)) {
    ByteCursor cursor{&bytes, 0};
    return sq_readclosure(v, ReadBytes, &cursor);
  }
  if (bytes.size() > 0x7FFFFFFF) return sq_throwerror(v, "file too large");
  return sq_compilebuffer(v, reinterpret_cast<const SQChar*>(bytes.data()), static_cast<SQInteger>(bytes.size()),
                          filename, printerror);
}

// Expects the script's `this` on top of the stack. If the call fails, the closure is popped and
// only that value remains; with retval the result is left above it.
SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror) {
  if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) return SQ_ERROR;
  sq_push(v, -2);
  if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
    sq_pop(v, 1);
    return SQ_ERROR;
  }
  // The stack is now `this`, the closure and, with retval, the result, so the closure sits at -2
  // or -1.
  sq_remove(v, retval ? -2 : -1);
  return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename) {
  FILE* f = filename ? std::fopen(filename, "wb") : nullptr;
  if (!f) return sq_throwerror(v, "cannot open the file");
  SQRESULT r = sq_writeclosure(v, WriteToFile, f);
  // fclose writes out buffered data, so a full disk may show up only here. An earlier failure
  // keeps its own error.
  if (std::fclose(f) != 0 && SQ_SUCCEEDED(r)) return sq_throwerror(v, "io error");
  return r;
}

}  // namespace squirrel
