// The bare-parse baseline of SVG drawings: libxml2's streaming reader walks every node of the
// document and reads every attribute's value, and nothing else is done.
// Usage: pvconv_svg_stream_parse FILE
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pvconv_svg_stream_parse FILE\n");
        return 2;
    }
    // The same parser options as the reader: no network, long attributes allowed.
    xmlTextReaderPtr reader = xmlReaderForFile(argv[1], nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    if (reader == nullptr) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    long elements = 0;
    unsigned long bytes = 0;
    int status = 0;
    while ((status = xmlTextReaderRead(reader)) == 1) {
        if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) continue;
        ++elements;
        while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
            const xmlChar* value = xmlTextReaderConstValue(reader);
            if (value != nullptr) bytes += xmlStrlen(value);
        }
    }
    xmlFreeTextReader(reader);
    if (status != 0) {
        std::fprintf(stderr, "%s is not well formed\n", argv[1]);
        return 1;
    }
    std::printf("%ld elements, %lu bytes of attributes\n", elements, bytes);
    return 0;
}
