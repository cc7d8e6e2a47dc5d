// The pixels of a PNG file as a browser's screenshot writes it (8 bits a
// channel, RGB or RGBA, not interlaced), read by an inflate of its own
// (RFC 1951) so that the tests that look at a browser's drawing need no
// image library. What it cannot read it says, rather than guessing.
#ifndef TESTS_PNG_IMAGE_H
#define TESTS_PNG_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace png_image {

// An image's pixels, rows from the top, three bytes (red, green, blue) each.
struct image_t {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // The caller keeps x below width and y below height, as nothing here checks them. In an image 10
  // wide, pixel (2, 1) starts at byte 3 * (1 * 10 + 2) = 36. The pointer goes stale once rgb is
  // refilled.
  const unsigned char* at(int x, int y) const {
    return rgb.data() + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x));
  }
};

namespace detail {

// The bits of a deflate stream, least significant first.
struct bits_t {
  // A reference, so the string must outlive the reader.
  const std::string& in;
  std::size_t at = 0;
  uint32_t buffer = 0;
  int count = 0;
  // Stays true once set, so callers may decode several values and check it afterwards.
  bool past_end = false;

  int bit() {
    if (count == 0) {
      if (at >= in.size()) {
        past_end = true;
        return 0;
      }
      // One byte is loaded at a time, so `at` points just past the byte in use. The stored-block
      // branch of inflate_zlib relies on this.
      buffer = static_cast<unsigned char>(in[at++]);
      count = 8;
    }
    const int b = static_cast<int>(buffer & 1U);
    buffer >>= 1;
    count--;
    return b;
  }
  int bits(int n) {
    int value = 0;
    // The first bit read is the lowest: bits 1, 1, 0 give 3. With n of 0 nothing is read and the
    // result is 0, which the length and distance symbols without extra bits need.
    for (int i = 0; i < n; i++) value |= bit() << i;
    return value;
  }
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct huffman_t {
  int count[16] = {};
  std::vector<int> symbols;

  explicit huffman_t(const std::vector<int>& lengths) {
    // Lengths must lie in 0 to 15, the range of count.
    for (const int length : lengths) count[length]++;
    // Length 0 marks a symbol without a code. Counting those would shift the offsets below, which
    // start from count[0].
    count[0] = 0;
    int offsets[16] = {};
    for (int length = 1; length < 16; length++)
      offsets[length] = offsets[length - 1] + count[length - 1];
    symbols.assign(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); s++)
      if (lengths[s] != 0)
        symbols[static_cast<std::size_t>(offsets[lengths[s]]++)] = static_cast<int>(s);
  }

  // The next symbol, or -1 for a code the table has not.
  int decode(bits_t* in) const {
    int code = 0, first = 0, index = 0;
    for (int length = 1; length < 16; length++) {
      // Code bits arrive highest first, unlike the numbers that bits() reads, so each one is added
      // at the bottom and the code shifted up.
      code |= in->bit();
      // first is the lowest code of this length and index the place of its symbol. Lengths {2, 1,
      // 3, 3} give the symbols 1, 0, 2, 3 with codes 0, 10, 110, 111. Reading 110 passes lengths 1
      // and 2, reaches length 3 with first 6 and index 2, and yields symbols[2 + 6 - 6], symbol 2.
      if (code - count[length] < first)
        return symbols[static_cast<std::size_t>(index + code - first)];
      index += count[length];
      first = (first + count[length]) << 1;
      code <<= 1;
    }
    return -1;
  }
};

// Indexed by symbol - 257, with the extra bits added to the base: symbol 266 has base 13 and one
// extra bit, so it means a length of 13 or 14.
constexpr int LENGTH_BASE[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LENGTH_EXTRA[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself: symbol 4 has base 5 and one extra bit, a distance of 5 or
// 6.
constexpr int DISTANCE_BASE[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int DISTANCE_EXTRA[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The symbols of one compressed block into out; false on a code or a
// distance that the stream cannot hold.
inline bool inflate_block(bits_t* in, const huffman_t& lengths, const huffman_t& distances,
                          std::string* out) {
  for (;;) {
    const int symbol = lengths.decode(in);
    if (symbol < 0 || in->past_end) return false;
    if (symbol < 256) {
      out->push_back(static_cast<char>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    const int l = symbol - 257;
    // The fixed code also has symbols 286 and 287, which would index past the length tables.
    if (l >= 29) return false;
    const int length = LENGTH_BASE[l] + in->bits(LENGTH_EXTRA[l]);
    const int d = distances.decode(in);
    if (d < 0 || d >= 30) return false;
    const std::size_t distance = static_cast<std::size_t>(DISTANCE_BASE[d]) +
                                 static_cast<std::size_t>(in->bits(DISTANCE_EXTRA[d]));
    // out holds the output of the earlier blocks too, so a distance may reach back beyond this
    // block but not before the start of the stream.
    if (distance > out->size()) return false;
    // Copied byte by byte because the source may overlap what is being written: distance 1 and
    // length 4 after "a" append "aaaa".
    for (int i = 0; i < length; i++) out->push_back((*out)[out->size() - distance]);
  }
}

// A zlib stream (RFC 1950) inflated; false when it is not one.
inline bool inflate_zlib(const std::string& in, std::string* out) {
  // Two header bytes and a four-byte checksum are the least a zlib stream has; the low four bits
  // of the first byte name the method, 8 for deflate.
  if (in.size() < 6 || (static_cast<unsigned char>(in[0]) & 0x0fU) != 8) return false;
  bits_t bits{in};
  bits.at = 2;
  for (int last = 0; last == 0;) {
    last = bits.bit();
    const int type = bits.bits(2);
    if (type == 0) {
      bits.count = 0;  // a stored block starts at a byte
      if (bits.at + 4 > in.size()) return false;
      const std::size_t length =
          static_cast<unsigned char>(in[bits.at]) |
          (static_cast<std::size_t>(static_cast<unsigned char>(in[bits.at + 1])) << 8);
      // Two bytes of length, low byte first, and two of its complement.
      bits.at += 4;
      if (bits.at + length > in.size()) return false;
      out->append(in, bits.at, length);
      bits.at += length;
    } else if (type == 1) {
      // The fixed code is built from its lengths alone: 8 bits for symbols 0 to 143 and 280 to
      // 287, 9 for 144 to 255, 7 for 256 to 279, and 5 for each distance.
      std::vector<int> lengths(288, 8), distances(30, 5);
      for (int s = 144; s < 256; s++) lengths[static_cast<std::size_t>(s)] = 9;
      for (int s = 256; s < 280; s++) lengths[static_cast<std::size_t>(s)] = 7;
      if (!inflate_block(&bits, huffman_t(lengths), huffman_t(distances), out)) return false;
    } else if (type == 2) {
      const int literal_count = bits.bits(5) + 257, distance_count = bits.bits(5) + 1,
                code_count = bits.bits(4) + 4;
      static constexpr int ORDER[] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
      // Lengths the stream does not send stay 0, so those symbols get no code.
      std::vector<int> code_lengths(19, 0);
      for (int i = 0; i < code_count; i++)
        code_lengths[static_cast<std::size_t>(ORDER[i])] = bits.bits(3);
      const huffman_t codes(code_lengths);
      std::vector<int> lengths;
      // Literal and distance lengths are read as one list, since a repeat may run from the first
      // group into the second; they are split only afterwards.
      while (static_cast<int>(lengths.size()) < literal_count + distance_count) {
        const int symbol = codes.decode(&bits);
        if (symbol < 0 || bits.past_end) return false;
        if (symbol < 16) {
          lengths.push_back(symbol);
          continue;
        }
        if (symbol == 16 && lengths.empty()) return false;
        const int repeated = symbol == 16 ? lengths.back() : 0;
        const int times = symbol == 16   ? 3 + bits.bits(2)
                          : symbol == 17 ? 3 + bits.bits(3)
                                         : 11 + bits.bits(7);
        lengths.insert(lengths.end(), static_cast<std::size_t>(times), repeated);
      }
      // The last repeat may overshoot the announced total.
      if (static_cast<int>(lengths.size()) != literal_count + distance_count) return false;
      const std::vector<int> literals(lengths.begin(), lengths.begin() + literal_count);
      const std::vector<int> distance_lengths(lengths.begin() + literal_count, lengths.end());
      if (!inflate_block(&bits, huffman_t(literals), huffman_t(distance_lengths), out))
        return false;
    } else {
      return false;
    }
    if (bits.past_end) return false;
  }
  return true;
}

inline uint32_t big_endian(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; i++)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace detail

// The image of a PNG file; false, with the reason, when it is none or of a
// kind this reader does not read.
inline bool read_png(const std::string& png, image_t* image, std::string* problem) {
  static const std::string SIGNATURE = "\x89PNG\r\n\x1a\n";
  // A file shorter than the signature simply compares unequal.
  if (png.compare(0, SIGNATURE.size(), SIGNATURE) != 0) {
    *problem = "no PNG signature";
    return false;
  }
  std::string data;
  int channels = 0;
  // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum, hence 12
  // bytes besides the data, which starts at + 8.
  for (std::size_t at = SIGNATURE.size(); at + 12 <= png.size();) {
    const std::size_t length = detail::big_endian(png, at);
    const std::string type = png.substr(at + 4, 4);
    if (at + 12 + length > png.size()) break;
    if (type == "IHDR" && length == 13) {
      image->width = static_cast<int>(detail::big_endian(png, at + 8));
      image->height = static_cast<int>(detail::big_endian(png, at + 12));
      const int depth = static_cast<unsigned char>(png[at + 16]);
      const int colour = static_cast<unsigned char>(png[at + 17]);
      const int interlace = static_cast<unsigned char>(png[at + 20]);
      // Colour type 2 is RGB and 6 is RGBA; 0 channels marks a kind that is refused.
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || channels == 0 || interlace != 0) {
        *problem = "a PNG of depth " + std::to_string(depth) + ", colour type " +
                   std::to_string(colour) + ", interlace " + std::to_string(interlace);
        return false;
      }
    } else if (type == "IDAT") {
      // The IDAT chunks together form one zlib stream that may be cut at any byte, so they are
      // joined before inflating.
      data.append(png, at + 8, length);
    }
    at += 12 + length;
  }
  std::string raw;
  if (channels == 0 || !detail::inflate_zlib(data, &raw)) {
    *problem = channels == 0 ? "no IHDR" : "image data that does not inflate";
    return false;
  }
  const auto width = static_cast<std::size_t>(image->width);
  const auto height = static_cast<std::size_t>(image->height);
  const std::size_t stride = width * static_cast<std::size_t>(channels);
  // Each row is one filter byte and stride bytes: 3 rows of 4 RGBA pixels make 3 * (16 + 1) = 51.
  if (raw.size() != height * (stride + 1)) {
    *problem = "image data of " + std::to_string(raw.size()) + " bytes";
    return false;
  }
  // Each row undone from its filter, against the row above as undone.
  std::vector<unsigned char> previous(stride, 0), row(stride);
  image->rgb.clear();
  image->rgb.reserve(width * height * 3);
  for (std::size_t y = 0; y < height; y++) {
    const char* line = raw.data() + y * (stride + 1);
    const int filter = static_cast<unsigned char>(line[0]);
    for (std::size_t i = 0; i < stride; i++) {
      const int x = static_cast<unsigned char>(line[1 + i]);
      // a is the same channel of the pixel to the left, b the byte above and c the one above a;
      // outside the image they count as 0.
      const int a =
          i >= static_cast<std::size_t>(channels) ? row[i - static_cast<std::size_t>(channels)] : 0;
      const int b = previous[i];
      const int c = i >= static_cast<std::size_t>(channels)
                        ? previous[i - static_cast<std::size_t>(channels)]
                        : 0;
      int predicted = 0;
      if (filter == 1) predicted = a;
      if (filter == 2) predicted = b;
      if (filter == 3) predicted = (a + b) / 2;
      if (filter == 4) {
        // The neighbour nearest to a + b - c wins, and ties go to a, then b. With a 10, b 20 and c
        // 12, p is 18 and the distances are 8, 2 and 6, so b is taken.
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      if (filter > 4) {
        *problem = "a row filter of " + std::to_string(filter);
        return false;
      }
      // The sum wraps modulo 256, as the filters require: 250 + 10 gives 4.
      row[i] = static_cast<unsigned char>(x + predicted);
    }
    // The alpha byte of an RGBA pixel is dropped.
    for (std::size_t x = 0; x < width; x++)
      for (std::size_t k = 0; k < 3; k++)
        image->rgb.push_back(row[x * static_cast<std::size_t>(channels) + k]);
    // The finished row becomes the row above; the old buffer can be reused as it is, because
    // row[i] is written before a later byte reads it.
    previous.swap(row);
  }
  return true;
}

}  // namespace png_image

#endif  // TESTS_PNG_IMAGE_H
