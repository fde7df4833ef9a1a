#pragma once

namespace qiro {

// Makes the sections screen open the lessons screen and the worksheets screen. Once, at start-up.
void registerSectionContentScreens();

} // namespace qiro
