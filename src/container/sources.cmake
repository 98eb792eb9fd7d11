target_sources(tarvolin_core PRIVATE)
