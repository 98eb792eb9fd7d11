target_sources(tarvolin_core PRIVATE assets/resources.h)
