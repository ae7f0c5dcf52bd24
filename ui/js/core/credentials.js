// What stands wherever a credential would appear in a log entry or a preview.
export const CREDENTIAL_MASK = '********';
