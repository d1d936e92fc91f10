#pragma once

// Address of the maker's web page, opened by the picture of the main window
// and by the About window. Chosen at build time (CMake cache variable
// MAKER_PAGE_ADDRESS).
inline constexpr char makerPageAddress[] = MAKER_PAGE_ADDRESS;
