# Duktape compiled into the core from the amalgamated source that duktape-dev
# installs. Debian's shared library is built without the execution-timeout
# hook, so a copy of its configuration header turns on the interrupt counter
# and the timeout check, which calls back into the script runtime
# (wirebank_duktape_exec_timeout_check, defined in ScriptHeap.cpp).

find_path(WIREBANK_DUKTAPE_SOURCE_DIR duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH REQUIRED)

set(duktape_dir "${PROJECT_BINARY_DIR}/duktape")
file(MAKE_DIRECTORY "${duktape_dir}")

file(READ "${WIREBANK_DUKTAPE_SOURCE_DIR}/duk_config.h" duktape_config)
string(REPLACE "#undef DUK_USE_EXEC_TIMEOUT_CHECK"
    "#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) wirebank_duktape_exec_timeout_check (udata)"
    duktape_config "${duktape_config}")
string(REPLACE "#undef DUK_USE_INTERRUPT_COUNTER" "#define DUK_USE_INTERRUPT_COUNTER"
    duktape_config "${duktape_config}")
string(REPLACE "#endif  /* DUK_CONFIG_H_INCLUDED */"
    "#if defined(__cplusplus)\nextern \"C\" {\n#endif\nint wirebank_duktape_exec_timeout_check (void* udata);\nvoid wirebank_duktape_collection_deadline_check (void* udata);\nvoid wirebank_duktape_collection_step (void* udata);\n#if defined(__cplusplus)\n}\n#endif\n\n/* The same limit inside natives that can run long without executing bytecode. */\n#define WIREBANK_NATIVE_TIMEOUT_CHECK(thr) do { if (wirebank_duktape_exec_timeout_check ((thr)->heap->heap_udata)) { DUK_ERROR_RANGE ((thr), \"execution timeout\"); } } while (0)\n\n#endif  /* DUK_CONFIG_H_INCLUDED */"
    duktape_config "${duktape_config}")
if(NOT duktape_config MATCHES "define DUK_USE_EXEC_TIMEOUT_CHECK\\(udata\\)" OR NOT duktape_config MATCHES "define DUK_USE_INTERRUPT_COUNTER\n")
    message(FATAL_ERROR "Could not enable the execution timeout in ${WIREBANK_DUKTAPE_SOURCE_DIR}/duk_config.h")
endif()
file(CONFIGURE OUTPUT "${duktape_dir}/duk_config.h" CONTENT "${duktape_config}" @ONLY)
configure_file("${WIREBANK_DUKTAPE_SOURCE_DIR}/duktape.h" "${duktape_dir}/duktape.h" COPYONLY)

# The execution timeout is checked between bytecode instructions only. Natives
# that can run for minutes on one call check it too: the regular expression
# matcher (every 65536 steps, where it counts its step limit), the JSON encoder
# (per value) and Array.prototype.join (per intermediate join). The interrupt
# also comes sooner, so instructions that are slow (allocating near the memory
# cap) cannot carry a run far past its limit. Unpacking the arguments of apply
# checks it as well: one call instruction can unpack a million of them.
#
# The collector marks recursively to a depth of 256 and then rescans the whole
# heap for where it stopped, once per 256 levels of a deep object chain: a
# chain a million deep cost a minute per collection, while the script ran and
# again when its heap was destroyed. Between two rescans the collector asks
# whether the run's time is up; the check then throws a C++ exception out of
# Duktape, and the script runtime frees the abandoned heap's blocks itself.
#
# A flat heap of millions of small objects never reaches that depth, yet one
# collection of it takes seconds, and an allocation refused at the memory cap
# is retried after up to ten of them. So the collector also asks when it
# starts, and every object it marks, finalizes, sweeps or compacts counts a
# step; every few thousand steps it asks again.
file(READ "${WIREBANK_DUKTAPE_SOURCE_DIR}/duktape.c" duktape_source)

# Arguments are quoted one by one: the source text holds semicolons, which a CMake list would split at.
function(wirebank_patch_duktape original replacement)
    string(FIND "${duktape_source}" "${original}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "Could not add the execution timeout to ${WIREBANK_DUKTAPE_SOURCE_DIR}/duktape.c at: ${original}")
    endif()
    string(REPLACE "${original}" "${replacement}" patched "${duktape_source}")
    set(duktape_source "${patched}" PARENT_SCOPE)
endfunction()

wirebank_patch_duktape(
    "\t\tif (re_ctx->steps_count >= re_ctx->steps_limit) {\n"
    "\t\tif ((re_ctx->steps_count & 0xffffUL) == 0UL) {\n\t\t\tWIREBANK_NATIVE_TIMEOUT_CHECK(re_ctx->thr);\n\t\t}\n\t\tif (re_ctx->steps_count >= re_ctx->steps_limit) {\n")
wirebank_patch_duktape(
    "\tduk_small_int_t c;\n\n\tDUK_DDD(DUK_DDDPRINT(\"duk__json_enc_value: idx_holder"
    "\tduk_small_int_t c;\n\n\tWIREBANK_NATIVE_TIMEOUT_CHECK(thr);\n\tDUK_DDD(DUK_DDDPRINT(\"duk__json_enc_value: idx_holder")
wirebank_patch_duktape(
    "\t\t\tduk_join(thr, (duk_idx_t) count); /* -> [ sep ToObject(this) len str ] */\n"
    "\t\t\tduk_join(thr, (duk_idx_t) count); /* -> [ sep ToObject(this) len str ] */\n\t\t\tWIREBANK_NATIVE_TIMEOUT_CHECK(thr);\n")
wirebank_patch_duktape(
    "\t\tduk_require_stack(thr, (duk_idx_t) len);\n\t\tfor (i = 0; i < len; i++) {\n\t\t\tduk_get_prop_index(thr, idx, (duk_uarridx_t) i);\n"
    "\t\tduk_require_stack(thr, (duk_idx_t) len);\n\t\tfor (i = 0; i < len; i++) {\n\t\t\tif ((i & 0xfffUL) == 0UL) {\n\t\t\t\tWIREBANK_NATIVE_TIMEOUT_CHECK(thr);\n\t\t\t}\n\t\t\tduk_get_prop_index(thr, idx, (duk_uarridx_t) i);\n")
wirebank_patch_duktape(
    "\t\t\tDUK_DDD(DUK_DDDPRINT(\"fast path for %ld elements\", (long) h_arr->length));\n"
    "\t\t\tDUK_DDD(DUK_DDDPRINT(\"fast path for %ld elements\", (long) h_arr->length));\n\t\t\tWIREBANK_NATIVE_TIMEOUT_CHECK(thr);\n")
wirebank_patch_duktape(
    "\t\tDUK_HEAP_CLEAR_MARKANDSWEEP_RECLIMIT_REACHED(heap);\n\n\t\thdr = heap->heap_allocated;\n"
    "\t\tDUK_HEAP_CLEAR_MARKANDSWEEP_RECLIMIT_REACHED(heap);\n\t\twirebank_duktape_collection_deadline_check(heap->heap_udata);\n\n\t\thdr = heap->heap_allocated;\n")
wirebank_patch_duktape(
    "\tDUK_ASSERT(heap->ms_running == 0); /* ms_prevent_count is bumped when ms_running is set */\n"
    "\tDUK_ASSERT(heap->ms_running == 0); /* ms_prevent_count is bumped when ms_running is set */\n\twirebank_duktape_collection_deadline_check(heap->heap_udata);\n")
wirebank_patch_duktape(
    "\tDUK_HEAPHDR_SET_REACHABLE(h);\n\n\tif (heap->ms_recursion_depth >= DUK_USE_MARK_AND_SWEEP_RECLIMIT) {\n"
    "\tDUK_HEAPHDR_SET_REACHABLE(h);\n\twirebank_duktape_collection_step(heap->heap_udata);\n\n\tif (heap->ms_recursion_depth >= DUK_USE_MARK_AND_SWEEP_RECLIMIT) {\n")
wirebank_patch_duktape(
    "\t\twhile (hdr) {\n#if defined(DUK_USE_DEBUG)\n\t\t\tduk__handle_temproot(heap, hdr, &count);\n"
    "\t\twhile (hdr) {\n\t\t\twirebank_duktape_collection_step(heap->heap_udata);\n#if defined(DUK_USE_DEBUG)\n\t\t\tduk__handle_temproot(heap, hdr, &count);\n")
wirebank_patch_duktape(
    "\thdr = heap->heap_allocated;\n\twhile (hdr != NULL) {\n\t\t/* A finalizer is looked up"
    "\thdr = heap->heap_allocated;\n\twhile (hdr != NULL) {\n\t\twirebank_duktape_collection_step(heap->heap_udata);\n\t\t/* A finalizer is looked up")
wirebank_patch_duktape(
    "\thdr = heap->heap_allocated;\n\twhile (hdr) {\n\t\tif (!DUK_HEAPHDR_HAS_REACHABLE(hdr)) {\n\t\t\t/*\n\t\t\t *  Unreachable object about to be swept."
    "\thdr = heap->heap_allocated;\n\twhile (hdr) {\n\t\twirebank_duktape_collection_step(heap->heap_udata);\n\t\tif (!DUK_HEAPHDR_HAS_REACHABLE(hdr)) {\n\t\t\t/*\n\t\t\t *  Unreachable object about to be swept.")
wirebank_patch_duktape(
    "\t\tnext = DUK_HEAPHDR_GET_NEXT(heap, curr);\n\n\t\tif (DUK_HEAPHDR_HAS_REACHABLE(curr)) {\n"
    "\t\tnext = DUK_HEAPHDR_GET_NEXT(heap, curr);\n\t\twirebank_duktape_collection_step(heap->heap_udata);\n\n\t\tif (DUK_HEAPHDR_HAS_REACHABLE(curr)) {\n")
wirebank_patch_duktape(
    "\t\t\tduk_hstring *next;\n\t\t\tnext = h->hdr.h_next;\n\n\t\t\tif (DUK_HEAPHDR_HAS_REACHABLE((duk_heaphdr *) h)) {\n"
    "\t\t\tduk_hstring *next;\n\t\t\tnext = h->hdr.h_next;\n\t\t\twirebank_duktape_collection_step(heap->heap_udata);\n\n\t\t\tif (DUK_HEAPHDR_HAS_REACHABLE((duk_heaphdr *) h)) {\n")
wirebank_patch_duktape(
    "\t\tDUK_DDD(DUK_DDDPRINT(\"mark-and-sweep compact: %p\", (void *) curr));\n"
    "\t\tDUK_DDD(DUK_DDDPRINT(\"mark-and-sweep compact: %p\", (void *) curr));\n\t\twirebank_duktape_collection_step(heap->heap_udata);\n")
wirebank_patch_duktape(
    "#define DUK_HTHREAD_INTCTR_DEFAULT (256L * 1024L)"
    "#define DUK_HTHREAD_INTCTR_DEFAULT (16L * 1024L)")

# Copied only when it changed, so a new configure run does not rebuild Duktape.
file(WRITE "${duktape_dir}/duktape.c.patched" "${duktape_source}")
configure_file("${duktape_dir}/duktape.c.patched" "${duktape_dir}/duktape.c" COPYONLY)

add_library(WirebankDuktape STATIC "${duktape_dir}/duktape.c")
target_include_directories(WirebankDuktape BEFORE PUBLIC "${duktape_dir}")
set_target_properties(WirebankDuktape PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The fatal handler of the script runtime throws a C++ exception through
# Duktape's frames so a fatal error ends the run instead of the program.
target_compile_options(WirebankDuktape PRIVATE -fexceptions -w)
