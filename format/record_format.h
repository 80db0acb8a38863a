// The record format's sizes and bytes, shared by every part of the program
// that looks at records: the lengths of the fields, the block, and the
// control bytes of a text file. Each is defined here and nowhere else; it
// depends on nothing, so that the conversion, the CPU ways, the panel and
// the record files can all use it.
#ifndef TIRMO_FORMAT_RECORD_FORMAT_H_
#define TIRMO_FORMAT_RECORD_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace tirmo::format {

// Characters in a record area.
constexpr int RECORD_LENGTH = 500;
// Characters in a file name field.
constexpr int NAME_LENGTH = 20;
// Bytes in a block: files are read and written in blocks of this size, and
// block k covers bytes k * BLOCK_SIZE to (k + 1) * BLOCK_SIZE - 1.
constexpr size_t BLOCK_SIZE = 512;

// Control bytes of a text file. Bytes from FIRST_DATA_BYTE up are data.
constexpr uint8_t NUL = 0x00;  // the next byte is data, whatever it is
constexpr uint8_t TAB = 0x09;  // blanks up to the next multiple of 8
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;
constexpr uint8_t SUB = 0x1A;  // ends the data of a file
constexpr uint8_t FIRST_DATA_BYTE = 0x1B;
// A TAB stores blanks up to the next position that is a multiple of this.
constexpr int TAB_WIDTH = 8;
// The one byte that counts as blank: trailing blanks are not written.
constexpr char BLANK = ' ';

}  // namespace tirmo::format

#endif  // TIRMO_FORMAT_RECORD_FORMAT_H_
