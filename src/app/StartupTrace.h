#pragma once
// Time stamps of the start-up steps, for the start-up benchmark only: bench/ builds a copy of the
// program with QIM_STARTUP_TRACE defined, which writes "<program>.trace" when it ends. In every
// other build a mark is nothing.

#ifdef QIM_STARTUP_TRACE
void StartupMark(const char* Step);
#else
inline void StartupMark(const char*) {}
#endif
