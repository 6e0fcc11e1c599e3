export * from './labels';
export * from './jobVocabulary';
