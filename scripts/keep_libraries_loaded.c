// SPDX-License-Identifier: GPL-3.0-or-later
/* Preloaded by scripts/sanitize. A library unloaded before exit (Mesa's DRI driver, which Qt's GL
 * integration closes) takes its globals out of LeakSanitizer's sight: what they still point to is
 * reported as leaked, from a module it can no longer name. Kept loaded, it is scanned and named. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
