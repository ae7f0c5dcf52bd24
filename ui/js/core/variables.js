// The variable token, {{name}}: what the URL's query sync keeps as written and what
// substitution replaces. Global, so use it only with replace, matchAll and search, which do not
// depend on its lastIndex.
export const VARIABLE_TOKEN = /\{\{[A-Za-z0-9_-]+\}\}/g;
