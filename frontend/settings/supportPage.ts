// The maker's support page, given at build time; without one the support button is hidden.
export const supportPageUrl: string = (import.meta.env.VITE_SUPPORT_PAGE_URL as string | undefined) ?? '';
