// Line-sequential record files: text files of lines read and written as
// RECORD_LENGTH-character records, one per line. A file is read through a
// RecordReader and written through a RecordWriter.
#ifndef TIRMO_RECFILE_RECORD_FILE_H_
#define TIRMO_RECFILE_RECORD_FILE_H_

#include "recfile/record_reader.h"
#include "recfile/record_writer.h"

#endif  // TIRMO_RECFILE_RECORD_FILE_H_
