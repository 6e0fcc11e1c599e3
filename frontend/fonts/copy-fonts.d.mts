export declare const FONT_SOURCES: Record<string, string>;
