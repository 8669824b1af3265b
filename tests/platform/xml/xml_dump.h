// A one-line picture of an XML tree for the parser tests: name, "~" when unclosed,
// [attributes], ="raw value", {character data}, (children).
#pragma once

#include "platform/xml/lq_xml.h"

QString dumpChildren(const TlqXMLNode &node);
QString dumpNode(const TlqXMLNode &node);
