// A one-line picture of an XML tree for the parser tests: name, "~" when unclosed,
// [attributes], ="raw value", {character data}, (children).
#pragma once

#include "insurance/lq_xml.h"

QString dumpChildren(const TlqXMLNode &node);
QString dumpNode(const TlqXMLNode &node);
