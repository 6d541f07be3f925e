#pragma once
// Where the program's author can be reached: the About box's mail and web links.

inline constexpr const char* AuthorMailAddress = "qim@example.org";
inline constexpr const char* AuthorWebPage = "http://www.example.org/qim/";
