#pragma once
// The empty tables of the GSTR-1 offline tool (sheet name, grid, headings).

#include "returns/Section.h"

namespace returns::gstr1 {

Section b2b();
Section b2cl();
Section b2cs();
Section cdnr();
Section cdnur();
Section exp();
Section exemp();
Section hsn(const char* name, const char* grid);
Section docs();
// A tab of the tool that this return leaves empty ("at", "atadj", "exemp").
Section empty(const char* name, const char* grid);

} // namespace returns::gstr1
