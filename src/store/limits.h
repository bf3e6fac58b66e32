// The fixed limits of the store. An exhausted count is error 39.
#pragma once

namespace durvomat {

inline constexpr int max_rows = 32700;
inline constexpr int max_columns = 16378;
inline constexpr int max_vectors = 16378;  // of all arrays together; a shared column counts once
inline constexpr int max_arrays = 16351;
inline constexpr int max_texts = 32688;

inline constexpr int max_text_length = 239;
inline constexpr int max_array_name_length = 79;  // a data file's name is also its array's
inline constexpr int max_file_name_length = 239;

}  // namespace durvomat
