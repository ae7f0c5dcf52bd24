// The WHATWG URL parser (the web view's rules) for the page's core, which the bare context lacks.
import { URL, URLSearchParams } from 'whatwg-url';

if (globalThis.URL === undefined) globalThis.URL = URL;
if (globalThis.URLSearchParams === undefined) globalThis.URLSearchParams = URLSearchParams;
